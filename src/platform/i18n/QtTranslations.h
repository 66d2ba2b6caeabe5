#pragma once

#include <QString>
#include <memory>

class QTranslator;

namespace platform {

// Qt's own texts (the standard buttons "Sim"/"Não", the file dialog's "Nome do arquivo", ...) in the
// operator's language, from the translations Qt ships in its translations folder (qtbase_pt_BR.qm).
// The host may carry none of its own, and a screen in Portuguese with "Yes" and "No" under its question
// is half in English.
//
// The translation stays installed on the application while the object lives, and goes with it: a library
// that installs one must leave the process without a trace, to be unloaded.
class QtTranslations
{
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Installs Qt's translation for a locale name ("pt_BR", "es"), in place of the one installed before;
    // empty: none, Qt's built-in English. False when there is no such translation (or no application to
    // install it on): Qt's texts then stay English.
    bool select(const QString& localeName);
    // The locale name whose translation is installed; empty when none.
    QString selected() const { return m_selected; }

    // The folder Qt's translations are read from.
    static QString folder();

private:
    void remove();

    std::unique_ptr<QTranslator> m_translator;
    QString m_selected;
};

} // namespace platform

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform {

// Texts of the grid and editor controls (menus, buttons, captions of their dialogs), replaceable
// from a translation file.
//
// The file is UTF-8 text in sections, one section per language in file order ("[Português]"), each
// line "TEXT_ID=translated text"; lines starting with ';' are comments. Language indexes count the
// sections from 0.
class GridLocalizer
{
public:
    // Reads the file; false when it cannot be read.
    bool loadFromFile(const QString& path);
    const QStringList& languages() const { return m_languages; }
    int languageIndex() const { return m_index; }
    // Selects a language by index; an index beyond the last language selects the last one.
    void setLanguageIndex(int index);
    bool active() const { return m_active; }
    void setActive(bool on) { m_active = on; }

    // The text for an id: the active language's translation, else the built-in text.
    QString text(const QString& id, const QString& builtIn) const;

    // The localizer the grid controls of this process read.
    static GridLocalizer& instance();

private:
    QStringList m_languages;
    QList<QHash<QString, QString>> m_texts;
    int m_index = 0;
    bool m_active = false;
};

} // namespace platform

#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The languages a module offers, numbered from 1, and the one the operator works in.
class LanguageDispatcher
{
public:
    explicit LanguageDispatcher(QStringList languages) : m_languages(std::move(languages)) {}
    const QStringList& languages() const { return m_languages; }
    int activeLanguage() const { return m_active; }
    void setActiveLanguage(int language) { m_active = language; }
    QString activeLanguageName() const
    {
        return m_active >= 1 && m_active <= m_languages.size() ? m_languages.at(m_active - 1) : QString();
    }

private:
    QStringList m_languages;
    int m_active = 1;
};

} // namespace platform

/*
 * Loads a per-language table of text replacements from an INI-style file and answers lookups from
 * the selected language, falling back to the caller's built-in text. Each "[name]" line opens a
 * language, "id=text" lines fill the latest one, and lines starting with ';' are skipped; one
 * shared instance serves every caller.
 */
#include <platform/i18n/GridLocalizer.h>

#include <QFile>

namespace platform {

bool GridLocalizer::loadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QStringList languages;
    QList<QHash<QString, QString>> texts;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            languages << line.mid(1, line.size() - 2).trimmed();
            texts.append(QHash<QString, QString>());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Pairs that come before any section header are dropped, and so are lines whose '=' is the
        // first character.
        if (eq > 0 && !texts.isEmpty()) texts.last().insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    // The tables are replaced only after the file opens, and the selection goes back to the first
    // language.
    m_languages = languages;
    m_texts = texts;
    m_index = 0;
    return true;
}

void GridLocalizer::setLanguageIndex(int index)
{
    // The index is clamped into the loaded languages, so a stale setting picks the first or the
    // last one.
    m_index = m_languages.isEmpty() ? 0 : qBound(0, index, int(m_languages.size()) - 1);
}

QString GridLocalizer::text(const QString& id, const QString& builtIn) const
{
    // When the localizer is inactive, or the index has no table, the built-in text is returned.
    if (!m_active || m_index >= m_texts.size()) return builtIn;
    return m_texts.at(m_index).value(id, builtIn);
}

GridLocalizer& GridLocalizer::instance()
{
    static GridLocalizer localizer;
    return localizer;
}

} // namespace platform

/*
 * Installs Qt's qtbase translation for a locale from Qt's translations folder on the running
 * application, replacing the earlier one; remove() takes it off again, including on destruction.
 */
#include <platform/i18n/QtTranslations.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    remove();
}

QString QtTranslations::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTranslations::select(const QString& localeName)
{
    // Asking again for the installed locale, or for none while none is installed, changes nothing.
    if (localeName == m_selected && (m_translator || localeName.isEmpty())) return true;
    remove();
    if (localeName.isEmpty()) return true;
    if (!QCoreApplication::instance()) return false;
    auto translator = std::make_unique<QTranslator>();
    // remove() has already run, so on any failure below Qt's texts fall back to English.
    if (!translator->load(QStringLiteral("qtbase_") + localeName, folder())) return false;
    if (!QCoreApplication::installTranslator(translator.get())) return false;
    m_translator = std::move(translator);
    m_selected = localeName;
    return true;
}

void QtTranslations::remove()
{
    if (m_translator && QCoreApplication::instance()) QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    m_selected.clear();
}

} // namespace platform

/*
 * Routes the module's warnings, errors, notices, confirmations, progress and save-file choices
 * through Dialogs::current(), which gives the instance set by install() or else a message-box
 * implementation. Each box opens modally over the active modal widget or, without one, the active
 * window.
 */
#include <platform/widgets/Dialogs.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace platform {

namespace {
// Set by install() and never deleted here, so the caller keeps it alive while installed; null
// makes current() fall back to the message boxes.
Dialogs* installed = nullptr;

QWidget* parentWindow()
{
    // A box raised while another modal dialog is up gets that dialog as parent; with no active
    // window the parent is null.
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}

void show(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parentWindow());
    box.exec();
}
} // namespace

Dialogs& Dialogs::current()
{
    // Built on first use and kept for the process.
    static MessageBoxDialogs real;
    return installed ? *installed : real;
}

void Dialogs::install(Dialogs* dialogs)
{
    installed = dialogs;
}

std::unique_ptr<Progress> Dialogs::progress(const QString& title, const QString& text, qint64 total)
{
    return std::make_unique<ProgressDialog>(title, text, total);
}

void MessageBoxDialogs::warning(const QString& text)
{
    show(QMessageBox::Warning, QStringLiteral("Atenção"), text);
}

void MessageBoxDialogs::error(const QString& text)
{
    show(QMessageBox::Critical, QStringLiteral("Erro"), text);
}

void MessageBoxDialogs::information(const QString& text)
{
    show(QMessageBox::Information, QStringLiteral("Informação"), text);
}

bool MessageBoxDialogs::confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmação"), text,
                    QMessageBox::Yes | QMessageBox::No, parentWindow());
    box.setDefaultButton(QMessageBox::Yes);
    // Any result other than Yes counts as a refusal.
    return box.exec() == QMessageBox::Yes;
}

QString MessageBoxDialogs::chooseSaveFile(const QString& title, const QString& filter,
                                          const QString& defaultExtension)
{
    // "Caption (*.a)|*.A|..." pairs become Qt's "Caption (*.a);;..." entries.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Only each pair's caption is kept, since Qt reads the patterns from its parentheses:
    // "Planilha (*.xls)|*.xls" gives two parts and one entry; a trailing unpaired part is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts.at(i);
    QFileDialog dialog(parentWindow(), title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own dialog, which speaks the module's language; a desktop's native one speaks the desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters(entries);
    // The module answers the overwrite question itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // "Null", in any letter case, means no suffix is added to a name typed without one.
    if (!defaultExtension.isEmpty() &&
        defaultExtension.compare(QStringLiteral("Null"), Qt::CaseInsensitive) != 0)
        dialog.setDefaultSuffix(defaultExtension);
    // A cancelled dialog, or one with no file chosen, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace platform

#include <platform/widgets/ProgressDialog.h>

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>
#include <limits>

namespace platform {

namespace {

// The bar counts in int; a larger total is shown in proportion.
constexpr qint64 kBarMaximum = std::numeric_limits<int>::max();

int barValue(qint64 done, qint64 total)
{
    if (total <= kBarMaximum) return int(std::clamp<qint64>(done, 0, total));
    return int(double(std::clamp<qint64>(done, 0, total)) / double(total) * double(kBarMaximum));
}

} // namespace

ProgressDialog::ProgressDialog(const QString& title, const QString& text, qint64 total)
    : m_total(std::max<qint64>(total, 0))
{
    QWidget* parent =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    auto* dialog = new QProgressDialog(text, QStringLiteral("Cancelar"), 0, barValue(m_total, m_total),
                                       parent, Qt::Dialog | Qt::WindowTitleHint);
    dialog->setObjectName(QLatin1String(objectName));
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setValue(0);
    dialog->show();
    m_dialog = dialog;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QCoreApplication::processEvents();
}

ProgressDialog::~ProgressDialog()
{
    QApplication::restoreOverrideCursor();
    // Deleted at once: the work that ends here may be followed by a message box, which should not find
    // this window still standing in front.
    delete m_dialog.data();
}

bool ProgressDialog::advance(qint64 done)
{
    if (!m_dialog) return false;
    m_dialog->setValue(barValue(done, m_total));
    QCoreApplication::processEvents();
    if (!m_dialog || !m_dialog->wasCanceled()) return bool(m_dialog);
    m_dialog->hide();
    return false;
}

} // namespace platform

// The progress window of long work: shown at once with its bar, stopped by "Cancelar", gone afterwards.
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/ProgressDialog.h>

#include <QApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns the first visible top-level widget carrying the progress window's object name, cast to
// QProgressDialog; null when none is visible or when the named widget is not a QProgressDialog.
QProgressDialog* shownProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(platform::ProgressDialog::objectName) && w->isVisible())
            return qobject_cast<QProgressDialog*>(w);
    return nullptr;
}

TEST(ProgressDialogTest, CancelarStopsTheWorkAndTheWindowGoesWithIt)
{
    // No busy cursor may be left over from earlier work, so the one checked below can only come
    // from this progress.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        // The real one, as the Dialogs seam hands it out when no other is installed.
        const std::unique_ptr<platform::Progress> progress = platform::Dialogs::current().progress(
            QStringLiteral("Exportar dados do grid"), QStringLiteral("Exportando dados do grid..."), 6000);
        QProgressDialog* dialog = shownProgress();
        ASSERT_NE(dialog, nullptr) << "shown at once, not after a delay";
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Exportar dados do grid"));
        EXPECT_EQ(dialog->labelText(), QStringLiteral("Exportando dados do grid..."));
        EXPECT_TRUE(dialog->isModal());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

        // advance answers true while the work may go on, and the bar takes the value as given:
        // 3000 of 6000 leaves it half full.
        EXPECT_TRUE(progress->advance(3000));
        EXPECT_EQ(dialog->findChild<QProgressBar*>()->value(), 3000);
        QPushButton* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancelar"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The click alone only records the cancel: the next advance reports it with false and
        // hides the window.
        EXPECT_FALSE(progress->advance(3500));
        EXPECT_EQ(shownProgress(), nullptr) << "hidden as soon as the work hears of the cancel";
    }
    // Once the unique_ptr leaves scope the cursor is restored, and the name is searched among all
    // top-level widgets, visible or not, so a window that is only hidden would still fail here.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QLatin1String(platform::ProgressDialog::objectName))
            << "deleted at the end";
}

TEST(ProgressDialogTest, WorkNotCancelledRunsToItsEnd)
{
    // Built directly rather than through the Dialogs seam, with a maximum of 10 reached in ten
    // steps.
    platform::ProgressDialog progress(QStringLiteral("Exportar"), QStringLiteral("Gravando..."), 10);
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(progress.advance(i));
    ASSERT_NE(shownProgress(), nullptr);
    // The window stays shown after the last step because the object is still alive.
    EXPECT_EQ(shownProgress()->findChild<QProgressBar*>()->value(), 10);
}

} // namespace

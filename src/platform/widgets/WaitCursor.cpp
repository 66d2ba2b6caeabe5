/*
 * Pushes the given shape onto Qt's override-cursor stack when constructed, and pops it when
 * destroyed.
 */
#include <platform/widgets/WaitCursor.h>

#include <QApplication>
#include <QCursor>

namespace platform {

WaitCursor::WaitCursor(Qt::CursorShape shape)
{
    QApplication::setOverrideCursor(QCursor(shape));
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace platform

/*
 * Styles the label as a link when constructed, and emits clicked() only for a left-button release
 * inside the label's own rectangle, then hands every release on to QLabel.
 */
#include <platform/widgets/LinkLabel.h>

#include <QMouseEvent>

namespace platform {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QLabel { color: blue; text-decoration: underline; }"));
}

LinkLabel::LinkLabel(QWidget* parent) : LinkLabel(QString(), parent) {}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // A press dragged out of the label before its release gives no click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT clicked();
    QLabel::mouseReleaseEvent(e);
}

} // namespace platform

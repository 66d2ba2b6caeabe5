#pragma once

#include <QLabel>

namespace platform {

// A label that reads and works like a link: underlined, hand cursor, a click raises clicked().
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text = {}, QWidget* parent = nullptr);
    explicit LinkLabel(QWidget* parent);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace platform

#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace platform {

// A captioned group of radio buttons laid out in columns, read by item index.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);
    int itemIndex() const;
    // Selecting by code raises no click.
    void setItemIndex(int index);
    int count() const;

Q_SIGNALS:
    // The operator picked an item.
    void clicked();

private:
    QButtonGroup* m_group;
};

} // namespace platform

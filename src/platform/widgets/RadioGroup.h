#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace platform {

// A captioned group of radio buttons laid out in columns, read by item index. The caption is the group
// box's title; items, columns and the item index are properties, so that a form file can set them.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(int columns READ columns WRITE setColumns)
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
public:
    explicit RadioGroup(QWidget* parent = nullptr);
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);
    int itemIndex() const;
    // Selecting by code raises no click. An index given before its item exists is applied once the items
    // are set.
    void setItemIndex(int index);
    int count() const;

    QStringList items() const { return m_itens; }
    // Replaces the buttons; the selected index is kept when it still names an item.
    void setItems(const QStringList& items);
    int columns() const { return m_colunas; }
    void setColumns(int columns);

Q_SIGNALS:
    // The operator picked an item.
    void clicked();

private:
    void dispoe();

    QButtonGroup* m_group;
    QGridLayout* m_grade;
    QList<QRadioButton*> m_botoes;
    QStringList m_itens;
    int m_colunas = 1;
    int m_indicePendente = -1;
};

} // namespace platform

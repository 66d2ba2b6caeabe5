/*
 * Keeps the radio buttons in a QButtonGroup whose ids are the item indexes, and places them in a
 * grid row by row across m_colunas columns. setItems deletes and rebuilds the buttons, lays them
 * out again and restores the selection. An index set while there are no buttons yet waits in
 * m_indicePendente until setItems applies it.
 */
#include <platform/widgets/RadioGroup.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace platform {

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this)), m_grade(new QGridLayout(this))
{
    m_grade->setContentsMargins(6, 2, 6, 2);
    // Only idClicked, raised by the operator's click, is passed on; a setChecked from code does
    // not raise it.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) { Q_EMIT clicked(); });
}

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : RadioGroup(parent)
{
    setTitle(caption);
    m_colunas = columns;
    setItems(items);
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
    else if (m_botoes.isEmpty())
        m_indicePendente = index;
}

int RadioGroup::count() const
{
    return int(m_group->buttons().size());
}

void RadioGroup::setItems(const QStringList& items)
{
    // With no buttons yet the pending index is the one to restore, otherwise the checked one. For
    // example, index 2 is checked again only if the new list still has a button with id 2.
    const int indice = m_botoes.isEmpty() ? m_indicePendente : itemIndex();
    qDeleteAll(m_botoes);
    m_botoes.clear();
    m_itens = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), this);
        m_group->addButton(b, i);
        m_botoes << b;
    }
    dispoe();
    // Cleared before setItemIndex, so an index past the new items is dropped rather than kept
    // pending, unless the new list is empty.
    m_indicePendente = -1;
    setItemIndex(indice);
}

void RadioGroup::setColumns(int columns)
{
    m_colunas = columns;
    dispoe();
}

void RadioGroup::dispoe()
{
    for (QRadioButton* b : m_botoes)
        m_grade->removeWidget(b);
    // A column count of zero or less lays out as one column. For example, 5 buttons in 2 columns
    // go to rows 0, 0, 1, 1, 2.
    const int colunas = qMax(1, m_colunas);
    for (int i = 0; i < m_botoes.size(); ++i)
        m_grade->addWidget(m_botoes.at(i), i / colunas, i % colunas);
}

} // namespace platform

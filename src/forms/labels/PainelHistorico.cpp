/*
 * Builds a scrollable stack of framed panels, one per history event: a dark bar with the event's
 * number, date and operation, then up to six text lines. Mostra rebuilds the whole stack and
 * selects the first panel. selecionaLinha tints only the current panel, scrolls to it and emits
 * linhaSelecionada. Each panel and each of its labels sends mouse presses through eventFilter,
 * which climbs the parents to the panel's "linha" property, so a click anywhere on a panel selects
 * it. The panels are kept in m_paineis in event order, and that index is the row used by textos
 * and selecionaLinha.
 */
#include <forms/labels/PainelHistorico.h>

#include <data/U_Rotinas.h>

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Labels are selectable with the mouse so the operator can copy their text. An empty style keeps
// the inherited look.
QLabel* rotulo(const QString& texto, QWidget* pai, const QString& estilo = {})
{
    auto* l = new QLabel(texto, pai);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!estilo.isEmpty()) l->setStyleSheet(estilo);
    return l;
}

} // namespace

PainelHistorico::PainelHistorico(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ctrlgrdOperacao"));
    setWidgetResizable(true);
    m_lista = new QWidget(this);
    m_layout = new QVBoxLayout(m_lista);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(4);
    // The stretch must stay last. Panels are inserted just before it (count() - 1), so they pack
    // at the top instead of spreading over the height.
    m_layout->addStretch(1);
    setWidget(m_lista);
}

int PainelHistorico::paineis() const
{
    return int(m_paineis.size());
}

void PainelHistorico::Mostra(const QList<EventoEtiqueta>& eventos)
{
    // Deleting each panel also deletes its labels and layouts, which are its children. m_atual is
    // reset so that no old row stays current when the new list is empty.
    qDeleteAll(m_paineis);
    m_paineis.clear();
    m_atual = -1;
    for (int r = 0; r < eventos.size(); ++r) {
        const EventoEtiqueta& e = eventos[r];
        auto* painel = new QFrame(m_lista);
        painel->setObjectName(QStringLiteral("Evento%1").arg(r));
        painel->setFrameShape(QFrame::StyledPanel);
        painel->setAutoFillBackground(true);
        auto* grade = new QGridLayout(painel);
        grade->setContentsMargins(0, 0, 6, 6);
        grade->setHorizontalSpacing(12);
        grade->setVerticalSpacing(2);

        auto* barra = new QWidget(painel);
        barra->setStyleSheet(QStringLiteral("background: #808080;"));
        auto* topo = new QHBoxLayout(barra);
        topo->setContentsMargins(0, 0, 6, 0);
        auto* numero =
            rotulo(QString::number(e.sequencia), barra,
                   QStringLiteral("background: #505050; color: white; font-weight: bold; padding: 3px 8px;"));
        numero->setAlignment(Qt::AlignCenter);
        numero->setMinimumWidth(36);
        topo->addWidget(numero);
        topo->addWidget(
            rotulo(TextoValor(e.data), barra, QStringLiteral("color: white; font-weight: bold;")));
        topo->addWidget(rotulo(e.operacao, barra, QStringLiteral("color: white; font-weight: bold;")), 1);
        grade->addWidget(barra, 0, 0, 1, 2);

        // LINHA_1 and LINHA_4 share the first line; the others stand alone, the sixth wraps.
        QString l[6];
        // Trimming makes a line of only spaces count as empty, so it is hidden below.
        for (int i = 0; i < 6; ++i)
            l[i] = e.linhas[size_t(i)].trimmed();
        grade->addWidget(rotulo(l[0], painel), 1, 0);
        grade->addWidget(rotulo(l[3], painel), 1, 1);
        grade->addWidget(rotulo(l[1], painel), 2, 0, 1, 2);
        grade->addWidget(rotulo(l[2], painel), 3, 0, 1, 2);
        grade->addWidget(rotulo(l[4], painel), 4, 0, 1, 2);
        QLabel* ultima = rotulo(l[5], painel);
        ultima->setWordWrap(true);
        grade->addWidget(ultima, 5, 0, 1, 2);
        // Empty labels are hidden, so their grid rows collapse. A press on a label is delivered to
        // the label, not to the panel, so every label gets the filter as well.
        for (QLabel* filho : painel->findChildren<QLabel*>()) {
            filho->setVisible(!filho->text().isEmpty());
            filho->installEventFilter(this);
        }
        painel->installEventFilter(this);
        // eventFilter reads this row number back to find which panel was clicked.
        painel->setProperty("linha", r);
        m_layout->insertWidget(m_layout->count() - 1, painel);
        m_paineis << painel;
    }
    // Selecting row 0 emits linhaSelecionada, so a listener gets the first event's row as soon as
    // the list is shown.
    if (!m_paineis.isEmpty()) selecionaLinha(0);
}

QStringList PainelHistorico::textos(int linha) const
{
    QStringList t;
    // A row out of range gives an empty list. Hidden empty labels are skipped.
    if (linha < 0 || linha >= m_paineis.size()) return t;
    for (const QLabel* l : m_paineis[linha]->findChildren<QLabel*>())
        if (!l->text().isEmpty()) t << l->text();
    return t;
}

void PainelHistorico::selecionaLinha(int linha)
{
    // A row out of range is ignored, and the current row and the colours stay as they were.
    if (linha < 0 || linha >= m_paineis.size()) return;
    m_atual = linha;
    for (int i = 0; i < m_paineis.size(); ++i) {
        QPalette p = m_paineis[i]->palette();
        // Only the chosen panel gets the light blue tint. Every other panel is reset to this
        // scroll area's Base colour, which clears the previous selection.
        p.setColor(QPalette::Window, i == linha ? QColor(0xE8, 0xEE, 0xF8) : palette().color(QPalette::Base));
        m_paineis[i]->setPalette(p);
    }
    // Scrolls the selected panel into view, for example one that sits partly hidden at the edge.
    ensureWidgetVisible(m_paineis[linha]);
    Q_EMIT linhaSelecionada(linha);
}

bool PainelHistorico::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Walks up from the clicked widget (a label in the bar has the bar, then the panel, as
        // parents) until it reaches the one that carries "linha".
        for (QObject* o = watched; o; o = o->parent())
            if (o->property("linha").isValid()) {
                selecionaLinha(o->property("linha").toInt());
                break;
            }
    }
    // The event is passed on to the base filter rather than stopped here.
    return QScrollArea::eventFilter(watched, event);
}

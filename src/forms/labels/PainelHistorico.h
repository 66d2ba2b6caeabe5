#pragma once

#include <data/labels/ConsultaHistoricoEtiqueta.h>

#include <QScrollArea>

class QVBoxLayout;

// A label's history as a vertical list of event panels, one per event, in the order given (newest first):
// a grey bar with the event's number, date and title, then its lines. Clicking a panel makes its row the
// current one.
class PainelHistorico : public QScrollArea
{
    Q_OBJECT
public:
    explicit PainelHistorico(QWidget* parent = nullptr);

    // Rebuilds the panels, one per event; the first becomes current.
    void Mostra(const QList<EventoEtiqueta>& eventos);
    int linhaAtual() const { return m_atual; }
    int paineis() const;
    // The texts a panel shows, top to bottom, for tests and for the operator's copy.
    QStringList textos(int linha) const;
    void selecionaLinha(int linha);

Q_SIGNALS:
    void linhaSelecionada(int linha);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_lista;
    QVBoxLayout* m_layout;
    QList<QWidget*> m_paineis;
    int m_atual = -1;
};

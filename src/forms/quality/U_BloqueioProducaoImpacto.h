#pragma once

#include <platform/db/Query.h>
#include <platform/grid/ResultGrid.h>

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;

// Before a block: the selected labels that already left the plant or changed hands (on an order,
// invoiced, consumed in a production order, requisitioned, cancelled in a stock count), with the
// customer, order and invoice of each, and the operator's choice of what to block. Nothing is written
// here; with no such label the block command never shows it.
class TF_BloqueioProducaoImpacto : public QDialog
{
    Q_OBJECT
public:
    enum class Escolha { Cancelar, BloquearTodas, BloquearDemais };

    explicit TF_BloqueioProducaoImpacto(QWidget* owner = nullptr);

    // Reads the facts of the labels; true when any label has one.
    bool Abre(const QList<qint64>& etiquetas);
    // Shows the dialog modally and returns the operator's choice (Esc and closing the window cancel).
    // While `Resposta` is set, it answers instead, the dialog filled but not shown.
    Escolha Pergunta();
    static std::function<Escolha(TF_BloqueioProducaoImpacto&)> Resposta;

    // The labels the list shows, each once.
    QList<qint64> Impactadas() const;

    void B_ListaRecallClick();

    platform::Query* Q_Impacto;
    platform::ResultGrid* Grid_Impacto;
    QLabel* lblAviso;
    QPushButton* B_ListaRecall;
    QPushButton* B_BloquearTodas;
    QPushButton* B_BloquearDemais;
    QPushButton* B_Cancelar;

private:
    QList<qint64> m_etiquetas;
    Escolha m_escolha = Escolha::Cancelar;
};

// The check the block command makes once the operator confirmed the block: with any selected label that
// already left the plant or changed hands, the dialog asks what to block. True to go on to the block
// dialog with `chaves` (without the listed labels when the operator blocks only the others); false to
// stop with nothing written (Cancelar, or no label left to block, which is said).
bool ConfirmaImpactoBloqueio(QWidget* pai, QList<qint64>& chaves);

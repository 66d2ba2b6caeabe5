#pragma once

#include <forms/common/C_Form5.h>
#include <platform/db/Query.h>
#include <platform/grid/ResultGrid.h>
#include <platform/report/BandedReport.h>

#include <QList>
#include <functional>

class QLabel;
class QToolButton;

// "Lista de Recall": the customers that received labels of a hold (a block record) or of a selection of
// labels, one row per customer, order and invoice with how many labels and their weight, and the totals;
// exported to a spreadsheet or to the printed report (preview, PDF).
class TF_BloqueioProducaoRecall : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_BloqueioProducaoRecall(QWidget* owner = nullptr);

    // The labels the block record held, released since or not.
    void AbreRegistro(qint64 idBloqueioLoteEntrada);
    void AbreEtiquetas(const QList<qint64>& etiquetas);

    // Shows the list modally. While `AoMostrar` is set, it runs instead, on the filled list.
    void Mostra();
    static std::function<void(TF_BloqueioProducaoRecall&)> AoMostrar;

    // Totals of the list: labels and weight.
    qint64 TotalEtiquetas() const;
    double TotalPeso() const;

    void B_ExportaExcelClick();
    void B_VisualizaClick();
    void B_ExportaPdfClick();
    void ExportaPdf(const QString& arquivo);

    platform::Query* Q_Recall;
    platform::ResultGrid* Grid_Recall;
    QLabel* lblOrigem;
    QToolButton* B_ExportaExcel;
    QToolButton* B_Visualiza;
    QToolButton* B_ExportaPdf;
    platform::BandedReport Relatorio;
    // The list's subject, as the header and the report show it ("Bloqueio: documento ...").
    QString V_Origem;

private:
    void MontaRelatorio();
    void Aberta();
};

// The recall list of a block record, or of a list of labels, shown over `pai`.
void AbreListaRecall(QWidget* pai, qint64 idBloqueio);
void AbreListaRecall(QWidget* pai, const QList<qint64>& etiquetas);

#pragma once

#include <forms/common/C_Form5.h>

#include <platform/db/Query.h>
#include <platform/report/BandedReport.h>

#include <QString>

class QLabel;
class QTableView;
class QToolButton;
class QWidget;

namespace platform {
class QueryModel;
}

// The accounting inconsistencies of a failed online accounting, with a printable report.
//
// The error dialog creates it when the accounting refuses an operation, reopens Q_Inconsistencia and
// shows it modally when there are rows. The grid shows the description cut to 250 characters; the
// report prints the whole text, word-wrapped.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    platform::Query* Q_Inconsistencia;
    platform::QueryModel* DS_Inconsistencia;
    QTableView* cxGrid1DBTableView1;
    // The grid's footer: the row count under the "Empresa" column.
    QWidget* cxGrid1DBTableView1Rodape;
    QLabel* lblTotalEmpresa;
    QToolButton* B_Imprime;
    QToolButton* B_ExportaPdf;
    QToolButton* B_Visualiza;

    platform::BandedReport Relatorio;
    platform::ReportElement* pplbEmpresa = nullptr;
    platform::ReportElement* pplbPeriodo = nullptr;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate() override;
    // Prints the report on the system's default printer, without asking.
    void B_ImprimeClick();
    // Asks for a PDF file and exports the report to it.
    void B_ExportaPdfClick();
    void B_VisualizaClick();
    void ExportaPdf(const QString& arquivo);
    void RelatorioBeforePrint();

private:
    void MontaRelatorio();
    void AjustaGrade();
    void PosicionaRodape();
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

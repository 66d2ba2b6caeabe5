#pragma once

#include <data/quality/ConsultaRelatorioBloqueio.h>
#include <forms/common/C_Form5.h>
#include <platform/report/BandedReport.h>

#include <QList>
#include <QString>
#include <QVariantMap>

class QPrintPreviewWidget;
class QToolButton;
class QWidget;

// "Relatório de Bloqueio": the paper of one hold for the inspector. The record's facts (company,
// document, sector, motive, observation, who blocked and when, and its release once closed), then one
// line per label it held (product, weight, production and slaughter dates, blocked or released, and for
// a released label who released it, when, the motive and the opinion), the labels and weight of each page
// at its foot and the grand total at the end. Shown in a preview, from which it is printed or saved as a
// PDF file.
class TF_RelatorioBloqueio : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_RelatorioBloqueio(QWidget* owner = nullptr);
    ~TF_RelatorioBloqueio() override;

    QToolButton* B_Imprime;
    QToolButton* B_ExportaPdf;
    // The recall list of the hold: the customers that received its labels.
    QToolButton* B_ListaRecall;
    QPrintPreviewWidget* Visualizacao;

    platform::BandedReport Relatorio;
    qint64 V_IdBloqueio = 0;
    CabecalhoRelatorioBloqueio cabecalho;
    QList<EtiquetaRelatorioBloqueio> etiquetas;
    // The server's time the paper shows as its issue: read when the report opens and again when it is
    // printed or saved, never while the preview draws.
    QDateTime emissao;
    QString nomeEmpresa;

    // Reads the record and its labels into the report. A record that does not exist, or of a company the
    // user may not work with, is refused with a warning and the command ends silently.
    void Abre(qint64 idBloqueio);
    // Prints on the system's default printer, without asking.
    void B_ImprimeClick();
    // Asks for a PDF file and saves the report in it.
    void B_ExportaPdfClick();
    void ExportaPdf(const QString& arquivo);
    // The customers that received labels of the hold.
    void B_ListaRecallClick();
    void RelatorioBeforePrint();

    // The report's rows, one per label, as the bands read them.
    static QList<QVariantMap> Linhas(const QList<EtiquetaRelatorioBloqueio>& etiquetas);

private:
    void MontaRelatorio();
    void Preenche(const QString& nome, const QString& texto);
};

// Opens the hold report of block record `idBloqueio`, modal over `pai`.
void AbreRelatorioBloqueio(QWidget* pai, qint64 idBloqueio);

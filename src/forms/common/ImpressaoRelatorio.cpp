/*
 * Helpers shared by the module's reports: choosing a PDF file through the platform dialogs,
 * printing straight to a printer chosen without asking, and drawing the common footer band. An
 * empty result from EscolheArquivoPdf means the operator cancelled. A printing failure raises
 * platform::Exception for the operator to see.
 */
#include <forms/common/ImpressaoRelatorio.h>

#include <platform/core/Exception.h>
#include <platform/report/BandedReport.h>
#include <platform/widgets/Dialogs.h>

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

QString EscolheArquivoPdf(const QString& titulo)
{
    platform::Dialogs& dialogos = platform::Dialogs::current();
    QString arquivo =
        dialogos.chooseSaveFile(titulo, QStringLiteral("Arquivo PDF (*.pdf)|*.PDF"), QStringLiteral("pdf"));
    if (arquivo.isEmpty()) return {};
    // The extension is added before the existence check, so a typed "relatorio" is checked, and
    // later written, as "relatorio.pdf".
    if (QFileInfo(arquivo).suffix().isEmpty()) arquivo += QStringLiteral(".pdf");
    if (QFileInfo::exists(arquivo) &&
        !dialogos.confirm(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")))
        return {};
    return arquivo;
}

void ImprimeNaImpressoraPadrao(platform::BandedReport& relatorio)
{
    QPrinterInfo impressora = QPrinterInfo::defaultPrinter();
    // A machine with printers but no default one falls back to the first listed, so the check
    // below fails only when there is no printer at all.
    if (impressora.isNull()) {
        const QList<QPrinterInfo> todas = QPrinterInfo::availablePrinters();
        if (!todas.isEmpty()) impressora = todas.constFirst();
    }
    if (impressora.isNull())
        throw platform::Exception(
            QStringLiteral("Nenhuma impressora disponível para imprimir o relatório.\n"
                           "Instale uma impressora ou defina a impressora padrão do sistema "
                           "e tente novamente."));
    QPrinter printer(impressora, QPrinter::HighResolution);
    if (!relatorio.print(printer))
        throw platform::Exception(
            QStringLiteral("Não foi possível imprimir o relatório na impressora \"%1\".")
                .arg(impressora.printerName()));
}

void RodapeRelatorio(platform::ReportBand& pe, double largura)
{
    const platform::ReportFont fonte{QStringLiteral("Arial"), 9, false, false};
    pe.setHeight(5.0);
    // Only this rule follows `largura`; every label, the date and the page number sit at fixed
    // positions.
    pe.addLine(0, 0, largura, 0.75);
    pe.addLabel(QStringLiteral("Kelda - Sistemas Corporativos - RB"), 0, 0.5, 52.7, fonte);
    pe.addLabel(QStringLiteral("Emissão:"), 138.4, 0.5, 14.0, fonte);
    pe.addPrintDate(153.7, 0.5, 16.4, fonte);
    pe.addLabel(QStringLiteral("Pag.:"), 178.9, 0.5, 7.4, fonte);
    pe.addPageNumber(195.0, 0.5, 1.9, fonte, platform::ReportAlignment::Right);
}

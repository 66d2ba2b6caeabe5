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
    if (QFileInfo(arquivo).suffix().isEmpty()) arquivo += QStringLiteral(".pdf");
    if (QFileInfo::exists(arquivo) &&
        !dialogos.confirm(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")))
        return {};
    return arquivo;
}

void ImprimeNaImpressoraPadrao(platform::BandedReport& relatorio)
{
    QPrinterInfo impressora = QPrinterInfo::defaultPrinter();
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

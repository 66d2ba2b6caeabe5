#include <data/U_ExportaGrid.h>

#include <platform/core/Exception.h>
#include <platform/sheet/Spreadsheet.h>
#include <platform/widgets/Dialogs.h>

#include <QFileInfo>

using platform::Dialogs;

QString EscolheArquivoExportacao()
{
    const QString arquivo = Dialogs::current().chooseSaveFile(
        QStringLiteral("Exportar dados do grid"),
        QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS"), QStringLiteral("Null"));
    if (arquivo.isEmpty()) return {};
    if (QFileInfo::exists(arquivo) &&
        !Dialogs::current().confirm(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")))
        return {};
    return arquivo;
}

void ExportaPlanilhaExcel(const std::function<platform::ResultGrid::Sheet()>& planilha)
{
    const QString arquivo = EscolheArquivoExportacao();
    if (arquivo.isEmpty()) return;
    const QString extensao = QFileInfo(arquivo).suffix().toUpper();
    const bool xls = extensao == QStringLiteral("XLS");
    if (!xls && extensao != QStringLiteral("XLSX"))
        throw platform::Exception(QStringLiteral("Extensão de arquivo não suportada!"));

    const platform::ResultGrid::Sheet folha = planilha();
    if (xls)
        platform::writeXls(arquivo, folha.captions, folha.rows);
    else
        platform::writeXlsx(arquivo, folha.captions, folha.rows);
    Dialogs::current().information(QStringLiteral("Exportação do grid concluída."));
}

void ExportaGridExcel(platform::ResultGrid& grid)
{
    ExportaPlanilhaExcel([&grid] { return grid.sheet(); });
}

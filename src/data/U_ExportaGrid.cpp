/*
 * Asks the operator for a target file and writes a grid's sheet to it as .xls or .xlsx.
 * EscolheArquivoExportacao runs the save dialog and the overwrite question. ExportaPlanilhaExcel
 * checks the extension before calling the sheet source, then writes under a wait cursor, with a
 * progress dialog for large sheets. The closing message appears only when the writer reports the
 * file as written. ExportaGridExcel feeds a ResultGrid's sheet into that path.
 */
#include <data/U_ExportaGrid.h>

#include <platform/core/Exception.h>
#include <platform/sheet/Spreadsheet.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/WaitCursor.h>

#include <QFileInfo>
#include <memory>

using platform::Dialogs;

namespace {

const QString kTitulo = QStringLiteral("Exportar dados do grid");

} // namespace

QString EscolheArquivoExportacao()
{
    const QString arquivo = Dialogs::current().chooseSaveFile(
        kTitulo, QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS"),
        QStringLiteral("Null"));
    // An empty name means the save dialog was cancelled.
    if (arquivo.isEmpty()) return {};
    if (QFileInfo::exists(arquivo) &&
        !Dialogs::current().confirm(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")))
        return {};
    return arquivo;
}

void ExportaPlanilhaExcel(const std::function<platform::ResultGrid::Sheet()>& folha, const QString& planilha)
{
    const QString arquivo = EscolheArquivoExportacao();
    if (arquivo.isEmpty()) return;
    // The suffix is upper-cased, so "dados.Xlsx" and "dados.xls" both match.
    const QString extensao = QFileInfo(arquivo).suffix().toUpper();
    const bool xls = extensao == QStringLiteral("XLS");
    if (!xls && extensao != QStringLiteral("XLSX"))
        throw platform::Exception(QStringLiteral("Extensão de arquivo não suportada!"));

    bool gravado = false;
    {
        // From reading the grid to the closed file, also when the writing fails.
        const platform::WaitCursor ampulheta;
        platform::ResultGrid::Sheet grade = folha();
        const platform::SheetContent conteudo{planilha, std::move(grade.captions), std::move(grade.rows),
                                              std::move(grade.masks)};
        std::unique_ptr<platform::Progress> progresso;
        platform::WriteProgress andamento;
        // At exactly 5000 rows only the wait cursor shows, and andamento stays
        // default-constructed; from 5001 rows a progress dialog sized to the row count drives it.
        if (conteudo.rows.size() > kLinhasComProgresso) {
            progresso = Dialogs::current().progress(kTitulo, QStringLiteral("Exportando dados do grid..."),
                                                    conteudo.rows.size());
            // The lambda holds progresso by reference; both live in this block, which ends only
            // after the writer returns.
            andamento = [&progresso](qsizetype linhas) { return progresso->advance(linhas); };
        }
        // Cancelled, the writer leaves no file, and a file replaced stays as it was.
        gravado = xls ? platform::writeXls(arquivo, conteudo, andamento)
                      : platform::writeXlsx(arquivo, conteudo, andamento);
    }
    // False when the operator cancelled in the progress dialog, so no message follows.
    if (gravado) Dialogs::current().information(QStringLiteral("Exportação do grid concluída."));
}

void ExportaGridExcel(platform::ResultGrid& grid, const QString& planilha)
{
    ExportaPlanilhaExcel([&grid] { return grid.sheet(); }, planilha);
}

/*
 * Builds the modal recall list: a query filled either from one block record or from a list of
 * label ids, shown in a grid with a one-line summary, and exported to a spreadsheet, a preview or
 * a PDF. The constructor adds the three buttons, binds the grid columns to Q_Recall and lays out
 * the report once. AbreRegistro or AbreEtiquetas then fill the query and set V_Origem, and Aberta
 * writes the summary and enables the buttons only when rows exist. The totals are recomputed from
 * the query rows on each call, and both the spreadsheet and the report end with them as an extra
 * row.
 */
#include <forms/quality/U_BloqueioProducaoRecall.h>

#include <data/AliasBanco.h>
#include <data/U_ExportaGrid.h>
#include <data/U_Rotinas.h>
#include <data/quality/ImpactoBloqueio.h>
#include <forms/common/Icones.h>
#include <forms/common/ImpressaoRelatorio.h>
#include <forms/quality/GradeQualidade.h>
#include <platform/core/Exception.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "ui_U_BloqueioProducaoRecall.h"

// Static, so it is shared by every instance: when set, Mostra hands the filled form to it and
// never enters exec, so the list can be inspected without a modal loop.
std::function<void(TF_BloqueioProducaoRecall&)> TF_BloqueioProducaoRecall::AoMostrar;

namespace {

const QString kTitulo = QStringLiteral("Lista de Recall");
// The weight mask keeps three decimals and the quantity mask none; both feed the summary label and
// the report's number fields.
const QString kMascaraPeso = QStringLiteral("###,###,##0.000");
const QString kMascaraQtde = QStringLiteral("###,###,##0");

} // namespace

TF_BloqueioProducaoRecall::TF_BloqueioProducaoRecall(QWidget* owner)
    : TF_Single_Form5(owner), Q_Recall(new platform::Query(this, AliasBanco))
{
    setObjectName(QStringLiteral("F_BloqueioProducaoRecall"));
    setWindowTitle(kTitulo);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // All three buttons are enabled or disabled together later by Aberta, according to whether the
    // query returned rows.
    B_ExportaExcel =
        AdicionaBotao(QStringLiteral("B_ExportaExcel"), QStringLiteral("&Excel"),
                      QStringLiteral("Exportar para Excel"), Icone(QStringLiteral("exportar")), 70, true);
    B_Visualiza = AdicionaBotao(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualizar"),
                                QStringLiteral("Visualizar o relatório antes de imprimir"),
                                QIcon::fromTheme(QStringLiteral("document-print-preview"),
                                                 style()->standardIcon(QStyle::SP_FileDialogContentsView)),
                                70, true);
    B_ExportaPdf = AdicionaBotao(
        QStringLiteral("B_ExportaPdf"), QStringLiteral("&PDF"),
        QStringLiteral("Exportar o relatório para um arquivo PDF"),
        QIcon::fromTheme(QStringLiteral("document-save"), style()->standardIcon(QStyle::SP_DialogSaveButton)),
        70, true);
    connect(B_ExportaExcel, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducaoRecall::B_ExportaExcelClick));
    connect(B_Visualiza, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducaoRecall::B_VisualizaClick));
    connect(B_ExportaPdf, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducaoRecall::B_ExportaPdfClick));

    auto* corpo = new QWidget(Corpo);
    // The generated Ui object is local, so only the grid and the origin label kept below can be
    // reached after the constructor returns.
    Ui::BloqueioProducaoRecall ui;
    ui.setupUi(corpo);
    CorpoLayout->addWidget(corpo, 1);
    Grid_Recall = ui.Grid_Recall;
    lblOrigem = ui.lblOrigem;

    using namespace GradeQualidade;
    // Takes the column by value and returns the copy with its width set, so each width can be
    // written inline in the column list.
    auto larga = [](Coluna c, int largura) {
        c.width = largura;
        return c;
    };
    // No count under the customers: a customer with two orders fills two rows.
    Grid_Recall->setQuery(Q_Recall);
    Grid_Recall->setColumns(
        {larga(coluna("CODIGO_CLIENTE", "Cliente"), 70), larga(coluna("RAZAO_SOCIAL", "Razão Social"), 300),
         larga(coluna("SEQUENCIAL_PEDIDO", "Pedido"), 70), larga(coluna("NOTA_FISCAL", "Nota Fiscal"), 120),
         larga(coluna("DATA_EXPEDICAO", "Expedição"), 140),
         larga(colunaQuantidade("QTDE_ETIQUETAS", "Etiquetas", platform::ResultGrid::Summary::Sum), 80),
         larga(colunaPeso("PESO_ETIQUETAS", "Peso"), 100)});
    // The report is laid out once, before any query is open; its data source and beforePrint
    // lambdas read Q_Recall and V_Origem when printing, so a later opening needs no rebuild.
    MontaRelatorio();
    resize(900, 480);
    FormCreate();
}

void TF_BloqueioProducaoRecall::AbreRegistro(qint64 idBloqueioLoteEntrada)
{
    // The caption depends on the document: for example, id 42 with document "NF-7" gives "Bloqueio
    // 42 - documento NF-7", and an empty result gives just "Bloqueio 42".
    const QString documento = DocumentoBloqueio(idBloqueioLoteEntrada);
    V_Origem = documento.isEmpty()
                   ? QStringLiteral("Bloqueio %1").arg(idBloqueioLoteEntrada)
                   : QStringLiteral("Bloqueio %1 - documento %2").arg(idBloqueioLoteEntrada).arg(documento);
    // V_Origem must be set before Aberta, which prefixes it to the summary line.
    AbreListaRecallRegistro(*Q_Recall, idBloqueioLoteEntrada);
    Aberta();
}

void TF_BloqueioProducaoRecall::AbreEtiquetas(const QList<qint64>& etiquetas)
{
    // An empty list gives "0 etiquetas selecionadas"; only a single label takes the singular text,
    // and any other count goes through the quantity mask.
    const QString n = platform::formatNumber(double(etiquetas.size()), kMascaraQtde);
    V_Origem = etiquetas.size() == 1 ? QStringLiteral("1 etiqueta selecionada")
                                     : n + QStringLiteral(" etiquetas selecionadas");
    AbreListaRecallEtiquetas(*Q_Recall, etiquetas);
    Aberta();
}

void TF_BloqueioProducaoRecall::Aberta()
{
    if (Q_Recall->isEmpty()) {
        lblOrigem->setText(V_Origem +
                           QStringLiteral(": nenhuma etiqueta foi expedida ou faturada a clientes."));
    } else {
        // TotalEtiquetas and TotalPeso each walk every row of the query, so this summary costs two
        // passes over the result.
        lblOrigem->setText(
            V_Origem + QStringLiteral(": ") + platform::formatNumber(double(TotalEtiquetas()), kMascaraQtde) +
            QStringLiteral(" etiquetas, ") + platform::formatNumber(TotalPeso(), kMascaraPeso) +
            QStringLiteral(" kg, expedidas ou faturadas a clientes."));
    }
    // Disabling the buttons on an empty list matches the early returns in the click handlers,
    // which repeat the same emptiness test.
    const bool linhas = !Q_Recall->isEmpty();
    B_ExportaExcel->setEnabled(linhas);
    B_Visualiza->setEnabled(linhas);
    B_ExportaPdf->setEnabled(linhas);
}

void TF_BloqueioProducaoRecall::Mostra()
{
    // The hook replaces exec entirely; the caller still destroys the form afterwards, as
    // AbreListaRecall does when it goes out of scope.
    if (AoMostrar) {
        AoMostrar(*this);
        return;
    }
    exec();
}

qint64 TF_BloqueioProducaoRecall::TotalEtiquetas() const
{
    qint64 total = 0;
    // The column index is looked up once per call; a null cell converts to 0 through toLongLong
    // and adds nothing.
    const int c = Q_Recall->fieldIndex(QStringLiteral("QTDE_ETIQUETAS"));
    for (int r = 0; r < Q_Recall->recordCount(); ++r)
        total += Q_Recall->value(r, c).toLongLong();
    return total;
}

double TF_BloqueioProducaoRecall::TotalPeso() const
{
    double total = 0;
    const int c = Q_Recall->fieldIndex(QStringLiteral("PESO_ETIQUETAS"));
    for (int r = 0; r < Q_Recall->recordCount(); ++r)
        total += Q_Recall->value(r, c).toDouble();
    return total;
}

void TF_BloqueioProducaoRecall::B_ExportaExcelClick()
{
    if (Q_Recall->isEmpty()) return;
    // The lambda builds the sheet only when ExportaPlanilhaExcel calls it, copying the grid's
    // sheet and appending a totals row that is matched to the columns by caption, whatever order
    // they appear in.
    ExportaPlanilhaExcel(
        [this] {
            platform::ResultGrid::Sheet folha = Grid_Recall->sheet();
            // The totals close the sheet as they close the report.
            QList<QVariant> total;
            for (const QString& titulo : std::as_const(folha.captions)) {
                // Captions are compared with the texts given in the constructor, so renaming a
                // column there leaves its total cell empty; the seven captions give [null,
                // "Total", null, null, null, count, weight].
                if (titulo == QStringLiteral("Razão Social"))
                    total << QStringLiteral("Total");
                else if (titulo == QStringLiteral("Etiquetas"))
                    total << qlonglong(TotalEtiquetas());
                else if (titulo == QStringLiteral("Peso"))
                    total << TotalPeso();
                else
                    total << QVariant();
            }
            folha.rows << total;
            return folha;
        },
        kTitulo);
}

void TF_BloqueioProducaoRecall::MontaRelatorio()
{
    using platform::ReportAlignment;
    const QString arial = QStringLiteral("Arial");
    const platform::ReportFont titulo{arial, 14, true, false};
    const platform::ReportFont italico{arial, 9, false, true};
    const platform::ReportFont pequena{arial, 8, false, false};
    const platform::ReportFont negrito{arial, 8, true, false};

    Relatorio.setTitle(kTitulo);
    Relatorio.setPageSize(QSizeF(210.1, 296.9));
    Relatorio.setMargins(QMarginsF(6.35, 6.35, 6.35, 19.05));
    Relatorio.setDateFormat(FormatoDataCurta);

    // Each header caption uses the same x position and width as the detail field below it, so the
    // captions sit over their columns.
    platform::ReportBand& cabecalho = Relatorio.header();
    cabecalho.setHeight(38.1);
    cabecalho.addLabel(kTitulo, 99.7, 11.4, 97.1, titulo, ReportAlignment::Right);
    cabecalho.addLine(0.3, 18.3, 197.1, 0.75);
    cabecalho.addLabel(QStringLiteral("Empresa:"), 0.8, 20.6, 14.0, italico);
    // Left empty but named, so beforePrint can look it up and fill in the company or origin when
    // printing.
    cabecalho.addLabel(QString(), 15.6, 20.6, 150.0, italico).name = QStringLiteral("pplbEmpresa");
    cabecalho.addLabel(QStringLiteral("Origem:"), 2.1, 25.4, 12.7, italico);
    cabecalho.addLabel(QString(), 15.6, 25.4, 150.0, italico).name = QStringLiteral("pplbOrigem");
    cabecalho.addLine(0, 32.8, 197.1, 0.75);
    cabecalho.addLabel(QStringLiteral("Cliente"), 0.8, 33.3, 14.0, pequena, ReportAlignment::Right);
    cabecalho.addLabel(QStringLiteral("Razão Social"), 17.0, 33.3, 70.0, pequena);
    cabecalho.addLabel(QStringLiteral("Pedido"), 89.0, 33.3, 16.0, pequena, ReportAlignment::Right);
    cabecalho.addLabel(QStringLiteral("Nota Fiscal"), 109.0, 33.3, 30.0, pequena);
    cabecalho.addLabel(QStringLiteral("Expedição"), 140.0, 33.3, 18.0, pequena);
    cabecalho.addLabel(QStringLiteral("Etiquetas"), 160.0, 33.3, 14.0, pequena, ReportAlignment::Right);
    cabecalho.addLabel(QStringLiteral("Peso"), 178.0, 33.3, 19.0, pequena, ReportAlignment::Right);
    cabecalho.addLine(0, 37.3, 197.1, 0.75);

    platform::ReportBand& detalhe = Relatorio.detail();
    detalhe.setHeight(4.2);
    detalhe.addField(QStringLiteral("CODIGO_CLIENTE"), 0.8, 0, 14.0, pequena, ReportAlignment::Right);
    detalhe.addField(QStringLiteral("RAZAO_SOCIAL"), 17.0, 0, 70.0, pequena);
    detalhe.addField(QStringLiteral("SEQUENCIAL_PEDIDO"), 89.0, 0, 16.0, pequena, ReportAlignment::Right);
    detalhe.addField(QStringLiteral("NOTA_FISCAL"), 109.0, 0, 30.0, pequena);
    detalhe.addField(QStringLiteral("DATA_EXPEDICAO"), 140.0, 0, 18.0, pequena);
    // Both format lambdas print a null cell as blank rather than 0.
    detalhe.addField(QStringLiteral("QTDE_ETIQUETAS"), 160.0, 0, 14.0, pequena, ReportAlignment::Right)
        .format = [](const QVariant& v) {
        return v.isNull() ? QString() : platform::formatNumber(v.toDouble(), kMascaraQtde);
    };
    detalhe.addField(QStringLiteral("PESO_ETIQUETAS"), 178.0, 0, 19.0, pequena, ReportAlignment::Right)
        .format = [](const QVariant& v) {
        return v.isNull() ? QString() : platform::formatNumber(v.toDouble(), kMascaraPeso);
    };
    // The totals' row is the last row; its caption stands in bold.
    detalhe.addField(QStringLiteral("TOTAL"), 17.0, 0, 70.0, negrito);

    RodapeRelatorio(Relatorio.footer(), 197.1);

    // The report has the query's rows plus one for totals, or none when the query is closed or
    // empty; for example, 5 rows give 6 report rows, and row index 5 is the totals.
    Relatorio.setDataSource(
        [this] { return Q_Recall->active() && !Q_Recall->isEmpty() ? Q_Recall->recordCount() + 1 : 0; },
        [this](int linha, const QString& campo) -> QVariant {
            // Index recordCount is the extra row, and its totals are recomputed for each field
            // asked for.
            if (linha == Q_Recall->recordCount()) {
                if (campo == QStringLiteral("TOTAL")) return QStringLiteral("Total");
                if (campo == QStringLiteral("QTDE_ETIQUETAS")) return qlonglong(TotalEtiquetas());
                if (campo == QStringLiteral("PESO_ETIQUETAS")) return TotalPeso();
                return {};
            }
            const int c = Q_Recall->fieldIndex(campo);
            return c < 0 ? QVariant() : Q_Recall->value(linha, c);
        });
    // The named header labels are filled here, just before printing, so they show the current
    // company and the V_Origem of the latest opening.
    Relatorio.beforePrint = [this] {
        Relatorio.element(QStringLiteral("pplbEmpresa"))->text = NomeEmpresa(EmpresaAtual());
        Relatorio.element(QStringLiteral("pplbOrigem"))->text = V_Origem;
    };
}

void TF_BloqueioProducaoRecall::B_VisualizaClick()
{
    if (Q_Recall->isEmpty()) return;
    Relatorio.preview(this);
}

void TF_BloqueioProducaoRecall::B_ExportaPdfClick()
{
    if (Q_Recall->isEmpty()) return;
    // An empty name ends the export without writing a file or showing a message.
    const QString arquivo = EscolheArquivoPdf(QStringLiteral("Exportar a lista de recall"));
    if (arquivo.isEmpty()) return;
    // ExportaPdf throws when the write fails, so the confirmation appears only after a successful
    // write.
    ExportaPdf(arquivo);
    platform::Dialogs::current().information(QStringLiteral("Exportação do relatório concluída."));
}

void TF_BloqueioProducaoRecall::ExportaPdf(const QString& arquivo)
{
    if (!Relatorio.writePdf(arquivo))
        throw platform::Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(arquivo));
}

void AbreListaRecall(QWidget* pai, qint64 idBloqueio)
{
    // The form lives only for this call: Mostra blocks in exec, or runs AoMostrar, before the form
    // is destroyed at the closing brace.
    TF_BloqueioProducaoRecall lista(pai);
    lista.AbreRegistro(idBloqueio);
    lista.Mostra();
}

void AbreListaRecall(QWidget* pai, const QList<qint64>& etiquetas)
{
    TF_BloqueioProducaoRecall lista(pai);
    lista.AbreEtiquetas(etiquetas);
    lista.Mostra();
}

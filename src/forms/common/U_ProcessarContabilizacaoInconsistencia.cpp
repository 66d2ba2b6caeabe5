/*
 * Builds the accounting-inconsistency screen, where one query feeds both a grid and a banded
 * report. The constructor adds print, PDF and preview buttons and binds the query to the grid
 * through a QueryModel captioned from kColunas. It wires header and scroll changes so the count
 * label stays under the company column, builds the report layout and opens the query. AjustaGrade
 * runs after every model reset to show only kColunas' fields, in their order. The report reads
 * rows from the same query when it runs; RelatorioBeforePrint fills the company and period labels
 * from the values FormCreate computed.
 */
#include <forms/common/U_ProcessarContabilizacaoInconsistencia.h>

#include <forms/common/ImpressaoRelatorio.h>

#include <data/AliasBanco.h>
#include <data/U_Inconsistencia.h>
#include <data/U_Rotinas.h>
#include <platform/core/Exception.h>
#include <platform/grid/QueryModel.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// A grid column: the query field's name, its caption, and its initial width in pixels, which
// AjustaGrade passes to resizeSection.
struct ColunaGrade
{
    const char16_t* campo;
    const char16_t* titulo;
    int largura;
};

// The grid's columns, in this order; every other field of the query stays hidden.
constexpr ColunaGrade kColunas[] = {
    {u"CODIGO_EMPRESA", u"Empresa", 70}, {u"DATA", u"Data", 130},           {u"CHAVE", u"Chave", 90},
    {u"ESPECIE", u"Espécie", 110},       {u"DOCUMENTO", u"Documento", 100}, {u"DESCRICAO", u"Descrição", 340},
};

// The u"" literals are null-terminated UTF-16, so fromUtf16 reads them up to the terminator,
// keeping accented titles such as "Espécie".
QString texto(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner), Q_Inconsistencia(new platform::Query(this, AliasBanco))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(920, 460);

    B_Imprime = AdicionaBotao(
        QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)));
    connect(B_Imprime, &QToolButton::clicked, this,
            platform::guarded(this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick));
    B_ExportaPdf = AdicionaBotao(QStringLiteral("B_ExportaPdf"), QStringLiteral("PDF"),
                                 QStringLiteral("Exportar o relatório para um arquivo PDF"),
                                 QIcon::fromTheme(QStringLiteral("document-save"),
                                                  style()->standardIcon(QStyle::SP_DialogSaveButton)));
    connect(B_ExportaPdf, &QToolButton::clicked, this,
            platform::guarded(this, &TF_ProcessarContabilizacaoInconsistencia::B_ExportaPdfClick));
    B_Visualiza = AdicionaBotao(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualizar"),
                                QStringLiteral("Visualizar o relatório antes de imprimir"),
                                QIcon::fromTheme(QStringLiteral("document-print-preview"),
                                                 style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    connect(B_Visualiza, &QToolButton::clicked, this,
            platform::guarded(this, &TF_ProcessarContabilizacaoInconsistencia::B_VisualizaClick));

    // The SQL is set before the model wraps the query, and before the first open below.
    Q_Inconsistencia->setSql(ConsultaInconsistenciaSQL());
    DS_Inconsistencia = new platform::QueryModel(Q_Inconsistencia, this);
    // Captions are keyed by field name, before the query opens; only the kColunas fields get
    // titles.
    for (const ColunaGrade& c : kColunas)
        DS_Inconsistencia->setCaption(texto(c.campo), texto(c.titulo));

    cxGrid1DBTableView1 = new QTableView(Corpo);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(DS_Inconsistencia);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1DBTableView1->setWordWrap(false);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->verticalHeader()->setDefaultSectionSize(cxGrid1DBTableView1->fontMetrics().height() +
                                                                 6);
    QHeaderView* cabecalho = cxGrid1DBTableView1->horizontalHeader();
    cabecalho->setDefaultAlignment(Qt::AlignCenter);
    cabecalho->setSectionsMovable(false);
    CorpoLayout->addWidget(cxGrid1DBTableView1, 1);

    cxGrid1DBTableView1Rodape = new QWidget(Corpo);
    cxGrid1DBTableView1Rodape->setObjectName(QStringLiteral("cxGrid1DBTableView1Rodape"));
    cxGrid1DBTableView1Rodape->setFixedHeight(cxGrid1DBTableView1->fontMetrics().height() + 8);
    lblTotalEmpresa = new QLabel(cxGrid1DBTableView1Rodape);
    lblTotalEmpresa->setObjectName(QStringLiteral("lblTotalEmpresa"));
    lblTotalEmpresa->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CorpoLayout->addWidget(cxGrid1DBTableView1Rodape);

    // Every open replaces the model's columns: their visibility, order and the footer follow.
    connect(DS_Inconsistencia, &QAbstractItemModel::modelReset, this, [this] { AjustaGrade(); });
    // The label's x follows the company column's viewport position, so it must move on any section
    // resize, header geometry change or horizontal scroll.
    connect(cabecalho, &QHeaderView::sectionResized, this, [this] { PosicionaRodape(); });
    connect(cabecalho, &QHeaderView::geometriesChanged, this, [this] { PosicionaRodape(); });
    connect(cxGrid1DBTableView1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { PosicionaRodape(); });

    // The report layout is built once here; it reads the query only when it runs. FormCreate comes
    // last and computes the values that only a printed report uses.
    MontaRelatorio();
    Q_Inconsistencia->open();
    AjustaGrade();
    FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    // Taken once, at creation; every report printed from this screen afterwards shows these
    // values.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual());
    // The server's clock is read once for each end of the period, as the report has always shown it.
    sPeriodoContabil = DataHoraServidor().toString(FormatoDataCurta) + QStringLiteral(" a ") +
                       DataHoraServidor().toString(FormatoDataCurta);
}

void TF_ProcessarContabilizacaoInconsistencia::AjustaGrade()
{
    QHeaderView* cabecalho = cxGrid1DBTableView1->horizontalHeader();
    // Everything is hidden first, and only the kColunas fields found in the query are shown again.
    // A missing field is skipped, and a closed query leaves every column hidden.
    for (int c = 0; c < DS_Inconsistencia->columnCount(); ++c)
        cabecalho->setSectionHidden(c, true);
    int posicao = 0;
    for (const ColunaGrade& coluna : kColunas) {
        const int c = Q_Inconsistencia->active() ? Q_Inconsistencia->fieldIndex(texto(coluna.campo)) : -1;
        if (c < 0) continue;
        cabecalho->setSectionHidden(c, false);
        // The n-th field found goes to visual position n. If DATA is logical column 4 and only
        // CODIGO_EMPRESA was placed before it, DATA moves to visual position 1.
        cabecalho->moveSection(cabecalho->visualIndex(c), posicao++);
        cabecalho->resizeSection(c, coluna.largura);
    }
    // The last visible section, DESCRICAO when the query has it, takes whatever width is left
    // after the fixed widths.
    cabecalho->setStretchLastSection(true);
    lblTotalEmpresa->setText(
        platform::formatNumber(Q_Inconsistencia->recordCount(), QStringLiteral("Total:,0")));
    // Section sizes and order have just changed, so the label is placed again.
    PosicionaRodape();
}

void TF_ProcessarContabilizacaoInconsistencia::PosicionaRodape()
{
    const int c =
        Q_Inconsistencia->active() ? Q_Inconsistencia->fieldIndex(QStringLiteral("CODIGO_EMPRESA")) : -1;
    QHeaderView* cabecalho = cxGrid1DBTableView1->horizontalHeader();
    // Without the company column, because the query is closed or lacks the field, the label sits
    // at the grid's left edge, 120 pixels wide.
    if (c < 0) {
        lblTotalEmpresa->setGeometry(cxGrid1DBTableView1->frameWidth(), 0, 120,
                                     cxGrid1DBTableView1Rodape->height());
        return;
    }
    // Under the column, wherever the grid has scrolled it; at least wide enough for the count.
    const int x = cxGrid1DBTableView1->geometry().x() - cxGrid1DBTableView1Rodape->geometry().x() +
                  cxGrid1DBTableView1->frameWidth() + cabecalho->sectionViewportPosition(c);
    const int largura = std::max(cabecalho->sectionSize(c), lblTotalEmpresa->sizeHint().width());
    lblTotalEmpresa->setGeometry(x + 4, 0, largura, cxGrid1DBTableView1Rodape->height());
}

void TF_ProcessarContabilizacaoInconsistencia::MontaRelatorio()
{
    using platform::ReportAlignment;
    const QString arial = QStringLiteral("Arial");
    const platform::ReportFont titulo{arial, 14, true, false};
    const platform::ReportFont italico{arial, 9, false, true};
    const platform::ReportFont pequena{arial, 8, false, false};

    Relatorio.setTitle(QStringLiteral("Relação Inconsistências Contabilização"));
    Relatorio.setPageSize(QSizeF(210.1, 296.9));
    Relatorio.setMargins(QMarginsF(6.35, 6.35, 6.35, 19.05));
    Relatorio.setDateFormat(FormatoDataCurta);

    platform::ReportBand& cabecalho = Relatorio.header();
    cabecalho.setHeight(38.1);
    cabecalho.addLabel(QStringLiteral("Relação Inconsistências Contabilização"), 99.7, 11.4, 97.1, titulo,
                       ReportAlignment::Right);
    cabecalho.addLine(0.3, 18.3, 202.1, 0.75);
    cabecalho.addLabel(QStringLiteral("Empresa:"), 0.8, 20.6, 14.0, italico);
    // The pointer refers to a label held by the header band; it is built empty and gets its text
    // in RelatorioBeforePrint.
    pplbEmpresa = &cabecalho.addLabel(QString(), 15.6, 20.6, 113.2, italico);
    pplbEmpresa->name = QStringLiteral("pplbEmpresa");
    cabecalho.addLabel(QStringLiteral("Período:"), 2.1, 25.4, 12.7, italico);
    pplbPeriodo = &cabecalho.addLabel(QString(), 15.6, 25.4, 67.7, italico);
    pplbPeriodo->name = QStringLiteral("pplbPeriodo");
    cabecalho.addLine(0, 32.8, 202.1, 0.75);
    const struct
    {
        const char16_t* titulo;
        double esquerda;
        double largura;
    } titulos[] = {{u"Empresa", 0.8, 12.0},  {u"Data", 13.2, 16.9},      {u"Chave", 40.2, 8.3},
                   {u"Espécie", 49.5, 36.0}, {u"Documento", 86.5, 20.6}, {u"Descrição", 108.0, 85.5}};
    for (const auto& t : titulos)
        cabecalho.addLabel(texto(t.titulo), t.esquerda, 33.3, t.largura, pequena);
    cabecalho.addLine(0, 37.3, 202.1, 0.75);

    platform::ReportBand& detalhe = Relatorio.detail();
    detalhe.setHeight(3.7);
    detalhe.addField(QStringLiteral("CODIGO_EMPRESA"), 0.5, 0, 11.1, pequena, ReportAlignment::Right);
    detalhe.addField(QStringLiteral("DATA"), 13.2, 0, 16.9, pequena);
    detalhe.addField(QStringLiteral("CHAVE"), 31.0, 0, 17.5, pequena, ReportAlignment::Right);
    detalhe.addField(QStringLiteral("ESPECIE"), 49.2, 0, 36.0, pequena);
    detalhe.addField(QStringLiteral("DOCUMENTO"), 86.5, 0, 20.6, pequena);
    // The whole description, not the grid's cut column.
    detalhe.addField(QStringLiteral("DESCRICAO_ERRO"), 108.0, 0, 85.5, pequena, ReportAlignment::Left, true);

    // The footer rule has the same 202.1 length as the header's lines.
    RodapeRelatorio(Relatorio.footer(), 202.1);

    // The pipeline reads the screen's query as it stands when the report runs.
    Relatorio.setDataSource(
        [this] { return Q_Inconsistencia->active() ? Q_Inconsistencia->recordCount() : 0; },
        [this](int linha, const QString& campo) {
            // Fields are looked up by name for every value; a name the query lacks yields an empty
            // QVariant.
            const int c = Q_Inconsistencia->fieldIndex(campo);
            return c < 0 ? QVariant() : Q_Inconsistencia->value(linha, c);
        });
    // Runs before each print, so every output gets the company and period captured in FormCreate.
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    pplbEmpresa->text = sEmpresaContabil;
    pplbPeriodo->text = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    // Prints without a printer dialog; having no printer at all, or a printer refusing the job,
    // raises the message from ImprimeNaImpressoraPadrao.
    ImprimeNaImpressoraPadrao(Relatorio);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ExportaPdfClick()
{
    const QString arquivo = EscolheArquivoPdf(QStringLiteral("Exportar o relatório"));
    // An empty name means the operator cancelled the save dialog or the overwrite question;
    // nothing is written and no message appears.
    if (arquivo.isEmpty()) return;
    ExportaPdf(arquivo);
    platform::Dialogs::current().information(QStringLiteral("Exportação do relatório concluída."));
}

void TF_ProcessarContabilizacaoInconsistencia::B_VisualizaClick()
{
    Relatorio.preview(this);
}

void TF_ProcessarContabilizacaoInconsistencia::ExportaPdf(const QString& arquivo)
{
    // The exception leaves before B_ExportaPdfClick reaches its "concluída" message, so that
    // message appears only after a successful write.
    if (!Relatorio.writePdf(arquivo))
        throw platform::Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(arquivo));
}

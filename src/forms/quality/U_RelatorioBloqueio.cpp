/*
 * Builds a paper report of one production hold and shows it in a print preview, from which it can
 * be printed, saved as a PDF file, or used to open the hold's recall list. The constructor adds
 * the buttons and the preview, then calls MontaRelatorio once to lay out every band and give names
 * to the empty labels the data will fill. Abre reads the hold's header and its labels, turns the
 * labels into row maps with Linhas, hands them to the report and redraws the preview. Each render
 * runs RelatorioBeforePrint first, which copies the in-memory header, company name and issue time
 * into those named labels. Printing and PDF export first refresh the issue time from the server.
 */
#include <forms/quality/U_RelatorioBloqueio.h>

#include <data/PermissaoEmpresa.h>
#include <data/U_Rotinas.h>
#include <forms/common/ImpressaoRelatorio.h>
#include <forms/quality/U_BloqueioProducaoRecall.h>
#include <platform/core/Exception.h>
#include <platform/core/SilentAbort.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>
#include <platform/widgets/WaitCursor.h>

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

using platform::ReportAlignment;
using platform::ReportFont;

// Weight mask with three decimal places; it is used for each row's weight and for the page and
// grand weight sums.
const QString kMascaraPeso = QStringLiteral("###,###,##0.000");
// Whole-number mask, used for the label counts and for the blocked and released totals.
const QString kMascaraQuantidade = QStringLiteral("###,###,##0");

// A4 portrait, 10 mm margins, a little more at the foot: 190 mm of width for the bands.
constexpr double kLargura = 190.0;

// The label columns: left edge and width, in millimetres.
struct Coluna
{
    // Millimetres from the band's left edge.
    double esquerda;
    double largura;
};
// Columns sit side by side across the 190 mm width; for example kSituacao starts at 166 and is 24
// wide, so it ends exactly at 190.
constexpr Coluna kEtiqueta{0, 27};
constexpr Coluna kCodigo{28, 12};
constexpr Coluna kDescricao{42, 64};
constexpr Coluna kPeso{106, 19};
constexpr Coluna kProducao{129, 17};
constexpr Coluna kAbate{147, 17};
constexpr Coluna kSituacao{166, 24};

// Keeps only the first 16 characters of the date-and-time text. An invalid time, such as a record
// with no release, gives an empty string.
QString DataHora(const QDateTime& d)
{
    return d.isValid() ? platform::formatDate(d, true).left(16) : QString();
}

QString Data(const QDateTime& d)
{
    return d.isValid() ? platform::formatDate(d) : QString();
}

// The row keeps its weight as a number so the bands can sum it; this turns the number into text
// only when it is drawn.
QString Peso(const QVariant& v)
{
    return platform::formatNumber(v.toDouble(), kMascaraPeso);
}

QString Quantidade(const QVariant& v)
{
    return platform::formatNumber(v.toDouble(), kMascaraQuantidade);
}

// What a released label's second line says.
QString TextoLiberacao(const EtiquetaRelatorioBloqueio& e)
{
    // A label still blocked has no second line, so its LIBERACAO value is empty.
    if (!e.liberada) return {};
    QString texto = QStringLiteral("Liberada em ") + DataHora(e.dataLiberacao) + QStringLiteral(" por ") +
                    e.usuarioLiberacao;
    // The motive is added only when present. The opinion is trimmed and dropped when only blanks
    // remain, e.g. "Liberada em … por user — Parecer: ok".
    if (!e.motivoLiberacao.isEmpty()) texto += QStringLiteral(" — Motivo: ") + e.motivoLiberacao;
    if (!e.parecer.trimmed().isEmpty()) texto += QStringLiteral(" — Parecer: ") + e.parecer.trimmed();
    return texto;
}

} // namespace

TF_RelatorioBloqueio::TF_RelatorioBloqueio(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_RelatorioBloqueio"));
    setWindowTitle(QStringLiteral("Relatório de Bloqueio"));
    // Application-modal, so the rest of the program waits while the report is open.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(1000, 760);

    B_Imprime = AdicionaBotao(
        QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)), 70,
        true);
    connect(B_Imprime, &QToolButton::clicked, this,
            platform::guarded(this, &TF_RelatorioBloqueio::B_ImprimeClick));
    B_ExportaPdf = AdicionaBotao(
        QStringLiteral("B_ExportaPdf"), QStringLiteral("PDF"),
        QStringLiteral("Salvar o relatório em um arquivo PDF"),
        QIcon::fromTheme(QStringLiteral("document-save"), style()->standardIcon(QStyle::SP_DialogSaveButton)),
        70, true);
    connect(B_ExportaPdf, &QToolButton::clicked, this,
            platform::guarded(this, &TF_RelatorioBloqueio::B_ExportaPdfClick));
    // Whoever received labels of the hold, for the inspector who must warn them.
    B_ListaRecall = AdicionaBotao(QStringLiteral("B_ListaRecall"), QStringLiteral("Lista de &Recall"),
                                  QStringLiteral("Clientes que receberam etiquetas deste bloqueio"),
                                  QIcon::fromTheme(QStringLiteral("x-office-address-book"),
                                                   style()->standardIcon(QStyle::SP_FileDialogDetailedView)),
                                  90, true);
    connect(B_ListaRecall, &QToolButton::clicked, this,
            platform::guarded(this, &TF_RelatorioBloqueio::B_ListaRecallClick));

    // How the page is seen: whole, by its width, or larger and smaller.
    const struct
    {
        const char* nome;
        const char16_t* legenda;
        const char16_t* dica;
        QStyle::StandardPixmap glifo;
        std::function<void(QPrintPreviewWidget*)> acao;
    } vistas[] = {
        {"B_PaginaInteira", u"Página", u"Mostrar a página inteira", QStyle::SP_FileDialogContentsView,
         [](QPrintPreviewWidget* v) { v->fitInView(); }},
        {"B_LarguraPagina", u"Largura", u"Ajustar à largura da página", QStyle::SP_TitleBarMaxButton,
         [](QPrintPreviewWidget* v) { v->fitToWidth(); }},
        {"B_Ampliar", u"Ampliar", u"Ampliar a visualização", QStyle::SP_ArrowUp,
         [](QPrintPreviewWidget* v) { v->zoomIn(); }},
        {"B_Reduzir", u"Reduzir", u"Reduzir a visualização", QStyle::SP_ArrowDown,
         [](QPrintPreviewWidget* v) { v->zoomOut(); }},
    };
    for (const auto& v : vistas) {
        QToolButton* b = AdicionaBotao(QString::fromLatin1(v.nome), QString::fromUtf16(v.legenda),
                                       QString::fromUtf16(v.dica), style()->standardIcon(v.glifo), 70, true);
        // The std::function is copied into the lambda because the vistas array lives only until
        // the constructor returns. Visualizacao is read through this at click time, so creating it
        // after the loop is enough.
        connect(b, &QToolButton::clicked, this, [this, acao = v.acao] { acao(Visualizacao); });
    }

    // The preview is one widget that draws the report on its own printer.
    Visualizacao = new QPrintPreviewWidget(Corpo);
    Visualizacao->setObjectName(QStringLiteral("Visualizacao"));
    CorpoLayout->addWidget(Visualizacao, 1);
    // Each redraw of the preview, and each zoom that needs one, asks for the report to be drawn
    // again on the preview's printer.
    connect(Visualizacao, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* impressora) {
        // Nothing is read from the database here (rows and times are in memory): no failure can escape.
        Relatorio.render(*impressora);
    });

    // The bands and their named labels must exist before Abre gives rows or RelatorioBeforePrint
    // looks up names.
    MontaRelatorio();
    FormCreate();
}

TF_RelatorioBloqueio::~TF_RelatorioBloqueio() = default;

void TF_RelatorioBloqueio::MontaRelatorio()
{
    const QString arial = QStringLiteral("Arial");
    const ReportFont titulo{arial, 15, true, false};
    const ReportFont subtitulo{arial, 8.5, false, true};
    const ReportFont rotulo{arial, 8.5, true, false};
    const ReportFont valor{arial, 8.5, false, false};
    const ReportFont coluna{arial, 7.5, true, false};
    const ReportFont linha{arial, 7.5, false, false};
    const ReportFont liberacao{arial, 7, false, true};
    const ReportFont rodape{arial, 7.5, false, false};

    Relatorio.setTitle(QStringLiteral("Relatório de Bloqueio"));
    // A4 in millimetres: 210 − 10 − 10 leaves the 190 mm that kLargura and every band position
    // assume.
    Relatorio.setPageSize(QSizeF(210, 297));
    Relatorio.setMargins(QMarginsF(10, 10, 10, 12));
    // The 12 mm bottom margin leaves a little more room below the footer.
    Relatorio.setDateFormat(FormatoDataCurta);

    // The name is the key Preenche later uses to find the label. The pointer is returned so a
    // caller can set more properties, as the observation does with wordWrap.
    auto nomeado = [](platform::ReportElement& e, const char* nome) {
        e.name = QString::fromLatin1(nome);
        return &e;
    };

    // Every page: what the paper is, whose, and of which document.
    platform::ReportBand& cabecalho = Relatorio.header();
    cabecalho.setHeight(17);
    cabecalho.addLabel(QStringLiteral("Relatório de Bloqueio de Produção"), 0, 0, 120, titulo);
    cabecalho.addLabel(QStringLiteral("Controle de Qualidade"), kLargura - 60, 1, 60, subtitulo,
                       ReportAlignment::Right);
    cabecalho.addLabel(QStringLiteral("Empresa:"), 0, 8, 16, rotulo);
    nomeado(cabecalho.addLabel(QString(), 16, 8, 110, valor), "empresa");
    nomeado(cabecalho.addLabel(QString(), kLargura - 60, 8, 60, rotulo, ReportAlignment::Right), "documento");
    // Rule drawn at 13.2 mm, below the company line at 8 mm, inside the 17 mm band.
    cabecalho.addLine(0, 13.2, kLargura, 1.0);

    // Once, on the first page: the hold's facts. The observation is the last element: it may run over
    // several lines and the band grows with it.
    platform::ReportBand& fatos = Relatorio.title();
    fatos.setHeight(31);
    // Each fact is a 30 mm caption with its value 31 mm to the right. For example, "Situação:" at
    // 96 puts its value at 127, 63 wide, ending at 190; the left values end at 31 + 60 = 91, short
    // of 96.
    auto fato = [&](const QString& legenda, const char* nome, double esquerda, double topo, double largura) {
        fatos.addLabel(legenda, esquerda, topo, 30, rotulo);
        nomeado(fatos.addLabel(QString(), esquerda + 31, topo, largura, valor), nome);
    };
    // Rows of facts are 5 mm apart: 0, 5, …, 20, and the observation at 25, within the 31 mm
    // starting height.
    fato(QStringLiteral("Documento:"), "fatoDocumento", 0, 0, 60);
    fato(QStringLiteral("Situação:"), "fatoSituacao", 96, 0, 63);
    fato(QStringLiteral("Setor Responsável:"), "fatoSetor", 0, 5, 60);
    fato(QStringLiteral("Motivo:"), "fatoMotivo", 96, 5, 63);
    fato(QStringLiteral("Bloqueado por:"), "fatoUsuario", 0, 10, 60);
    fato(QStringLiteral("Data do Bloqueio:"), "fatoData", 96, 10, 63);
    fato(QStringLiteral("Liberado por:"), "fatoUsuarioLiberacao", 0, 15, 60);
    fato(QStringLiteral("Data da Liberação:"), "fatoDataLiberacao", 96, 15, 63);
    fato(QStringLiteral("Setor Liberação:"), "fatoSetorLiberacao", 0, 20, 60);
    fato(QStringLiteral("Motivo Liberação:"), "fatoMotivoLiberacao", 96, 20, 63);
    fatos.addLabel(QStringLiteral("Observação:"), 0, 25, 30, rotulo);
    nomeado(fatos.addLabel(QString(), 31, 25, kLargura - 31, valor), "fatoObservacao")->wordWrap = true;

    // Every page, above its rows.
    platform::ReportBand& colunas = Relatorio.columnHeader();
    colunas.setHeight(7.5);
    colunas.addLine(0, 1, kLargura, 0.5);
    const struct
    {
        const char16_t* texto;
        Coluna coluna;
        ReportAlignment alinhamento;
    } titulos[] = {
        {u"Etiqueta", kEtiqueta, ReportAlignment::Left},
        {u"Código", kCodigo, ReportAlignment::Right},
        {u"Descrição do Produto", kDescricao, ReportAlignment::Left},
        {u"Peso (kg)", kPeso, ReportAlignment::Right},
        {u"Produção", kProducao, ReportAlignment::Left},
        {u"Abate", kAbate, ReportAlignment::Left},
        {u"Situação", kSituacao, ReportAlignment::Left},
    };
    // Titles sit at 2.4 mm, between the rules at 1 and 6.3, inside the 7.5 mm band. They use the
    // same column edges as the detail fields, so titles and values line up.
    for (const auto& t : titulos)
        colunas.addLabel(QString::fromUtf16(t.texto), t.coluna.esquerda, 2.4, t.coluna.largura, coluna,
                         t.alinhamento);
    colunas.addLine(0, 6.3, kLargura, 0.5);

    // One line per label; a released label has a second, its release, as long as its opinion needs.
    platform::ReportBand& detalhe = Relatorio.detail();
    detalhe.setHeight(4.2);
    // Field names must match the keys Linhas writes; a field whose key is missing from a row would
    // have nothing to show.
    detalhe.addField(QStringLiteral("NUMERO_CAIXA"), kEtiqueta.esquerda, 0.5, kEtiqueta.largura, linha);
    detalhe.addField(QStringLiteral("CODIGO_PRODUTO"), kCodigo.esquerda, 0.5, kCodigo.largura, linha,
                     ReportAlignment::Right);
    detalhe.addField(QStringLiteral("DESCRICAO_PRODUTO"), kDescricao.esquerda, 0.5, kDescricao.largura,
                     linha);
    detalhe
        .addField(QStringLiteral("PESO"), kPeso.esquerda, 0.5, kPeso.largura, linha, ReportAlignment::Right)
        .format = Peso;
    detalhe.addField(QStringLiteral("DATA_PRODUCAO"), kProducao.esquerda, 0.5, kProducao.largura, linha);
    detalhe.addField(QStringLiteral("DATA_ABATE"), kAbate.esquerda, 0.5, kAbate.largura, linha);
    detalhe.addField(QStringLiteral("SITUACAO"), kSituacao.esquerda, 0.5, kSituacao.largura, linha);
    // The release text starts under the description column and runs to the right edge: 190 − 42 =
    // 148 mm. It sits at 4.0 mm, below the first line's fields.
    detalhe.addField(QStringLiteral("LIBERACAO"), kDescricao.esquerda, 4.0, kLargura - kDescricao.esquerda,
                     liberacao, ReportAlignment::Left, true);

    // Each page's labels and weight, below its last row.
    platform::ReportBand& pagina = Relatorio.pageSummary();
    pagina.setHeight(7);
    pagina.addLine(0, 1, kLargura, 0.5);
    pagina.addLabel(QStringLiteral("Total da página"), 0, 2.2, 40, coluna);
    pagina.addLabel(QStringLiteral("Etiquetas:"), kDescricao.esquerda, 2.2, 20, coluna);
    // The count is placed 16 mm past the "Etiquetas:" caption, so it follows that caption on the
    // same line.
    pagina.addCount(kDescricao.esquerda + 16, 2.2, 14, coluna).format = Quantidade;
    pagina.addSum(QStringLiteral("PESO"), kPeso.esquerda, 2.2, kPeso.largura, coluna).format = Peso;

    // Once, after the last row.
    const ReportFont total{arial, 8.5, true, false};
    platform::ReportBand& resumo = Relatorio.summary();
    resumo.setHeight(26);
    resumo.addLine(0, 1.5, kLargura, 1.0);
    resumo.addLine(0, 2.3, kLargura, 1.0);
    resumo.addLabel(QStringLiteral("TOTAL GERAL"), 0, 4, 40, total);
    resumo.addLabel(QStringLiteral("Etiquetas:"), kDescricao.esquerda, 4, 20, total);
    resumo.addCount(kDescricao.esquerda + 16, 4, 14, total).format = Quantidade;
    resumo.addSum(QStringLiteral("PESO"), kPeso.esquerda, 4, kPeso.largura, total).format = Peso;
    resumo.addLabel(QStringLiteral("Bloqueadas:"), kProducao.esquerda, 4, 20, valor);
    // Each row carries BLOQUEADA and LIBERADA as 1 or 0, so their sums are counts. For example, 5
    // labels of which 2 were released give Bloqueadas 3 and Liberadas 2.
    resumo.addSum(QStringLiteral("BLOQUEADA"), kProducao.esquerda + 17, 4, 10, valor).format = Quantidade;
    resumo.addLabel(QStringLiteral("Liberadas:"), kProducao.esquerda, 8.5, 20, valor);
    resumo.addSum(QStringLiteral("LIBERADA"), kProducao.esquerda + 17, 8.5, 10, valor).format = Quantidade;
    // The inspector signs the paper.
    resumo.addLabel(QStringLiteral("Conferido por:"), 0, 20, 30, valor);
    resumo.addLine(24, 23.5, 80, 0.5);
    resumo.addLabel(QStringLiteral("Assinatura:"), 110, 20, 20, valor);
    resumo.addLine(129, 23.5, kLargura - 129, 0.5);

    platform::ReportBand& pe = Relatorio.footer();
    pe.setHeight(6);
    pe.addLine(0, 0.5, kLargura, 0.5);
    pe.addLabel(QStringLiteral("Kelda - Sistemas Corporativos"), 0, 1.8, 60, rodape);
    pe.addLabel(QStringLiteral("Emissão:"), 80, 1.8, 14, rodape);
    nomeado(pe.addLabel(QString(), 93, 1.8, 30, rodape), "emissao");
    // %1 is the page being drawn and %2 the page count, e.g. "Página 2 de 3".
    pe.addPageNumber(kLargura - 40, 1.8, 40, rodape, ReportAlignment::Right,
                     QStringLiteral("Página %1 de %2"));

    // Runs before each render, so the named labels always show the header currently in memory.
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };
}

void TF_RelatorioBloqueio::Preenche(const QString& nome, const QString& texto)
{
    // An unknown name is ignored, so a name mistyped here or in MontaRelatorio leaves its label
    // blank without any error.
    if (platform::ReportElement* e = Relatorio.element(nome)) e->text = texto;
}

// The product code becomes text and the dates are formatted ahead of time. The weight stays
// numeric for the Peso format and the weight sums.
QList<QVariantMap> TF_RelatorioBloqueio::Linhas(const QList<EtiquetaRelatorioBloqueio>& etiquetas)
{
    QList<QVariantMap> linhas;
    linhas.reserve(etiquetas.size());
    for (const EtiquetaRelatorioBloqueio& e : etiquetas)
        linhas << QVariantMap{
            {QStringLiteral("NUMERO_CAIXA"), e.numeroCaixa},
            {QStringLiteral("CODIGO_PRODUTO"), QString::number(e.codigoProduto)},
            {QStringLiteral("DESCRICAO_PRODUTO"), e.descricaoProduto},
            {QStringLiteral("PESO"), e.peso},
            {QStringLiteral("DATA_PRODUCAO"), Data(e.dataProducao)},
            {QStringLiteral("DATA_ABATE"), Data(e.dataAbate)},
            {QStringLiteral("SITUACAO"),
             e.liberada ? QStringLiteral("Liberada") : QStringLiteral("Bloqueada")},
            {QStringLiteral("LIBERACAO"), TextoLiberacao(e)},
            {QStringLiteral("LIBERADA"), e.liberada ? 1 : 0},
            {QStringLiteral("BLOQUEADA"), e.liberada ? 0 : 1},
        };
    return linhas;
}

void TF_RelatorioBloqueio::Abre(qint64 idBloqueio)
{
    // Keeps the wait cursor for the whole read, including the warning path.
    const platform::WaitCursor ampulheta;
    std::optional<CabecalhoRelatorioBloqueio> lido = LeCabecalhoRelatorioBloqueio(idBloqueio);
    if (!lido) {
        // Checks whether the record exists under a company the user may not use. That gives the
        // permission message; otherwise the user is told the hold was not found.
        const std::optional<CodigoEmpresa> empresa = PermissaoEmpresa::DoRegistro(idBloqueio);
        platform::Dialogs::current().warning(
            empresa ? PermissaoEmpresa::Mensagem(*empresa)
                    : QStringLiteral("Atenção! Bloqueio %1 não encontrado.").arg(idBloqueio));
        platform::abortSilently();
    }
    // The lines from here on dereference lido, so they rely on abortSilently not returning here.
    V_IdBloqueio = idBloqueio;
    cabecalho = *lido;
    etiquetas = LeEtiquetasRelatorioBloqueio(idBloqueio);
    // The issue time is the server's, not the workstation's.
    emissao = DataHoraServidor();
    nomeEmpresa = NomeEmpresa(cabecalho.empresa);
    // Rows are set before updatePreview, whose redraw reads them together with the header stored
    // just above.
    Relatorio.setRows(Linhas(etiquetas));
    setWindowTitle(QStringLiteral("Relatório de Bloqueio - Documento ") + cabecalho.documento);
    Visualizacao->updatePreview();
}

void TF_RelatorioBloqueio::RelatorioBeforePrint()
{
    const CabecalhoRelatorioBloqueio& c = cabecalho;
    Preenche(QStringLiteral("empresa"), QString::number(c.empresa) + QStringLiteral(" - ") + nomeEmpresa);
    Preenche(QStringLiteral("documento"), QStringLiteral("Documento: ") + c.documento);
    Preenche(QStringLiteral("fatoDocumento"), c.documento);
    Preenche(QStringLiteral("fatoSituacao"),
             c.liberado() ? QStringLiteral("LIBERADO") : QStringLiteral("EM BLOQUEIO"));
    Preenche(QStringLiteral("fatoSetor"), c.setor);
    Preenche(QStringLiteral("fatoMotivo"), c.motivo);
    Preenche(QStringLiteral("fatoUsuario"), c.usuarioBloqueio);
    Preenche(QStringLiteral("fatoData"), DataHora(c.dataBloqueio));
    // Shown in place of any release fact while the hold is still blocked, and for an empty
    // observation.
    const QString nada = QStringLiteral("—");
    Preenche(QStringLiteral("fatoUsuarioLiberacao"), c.liberado() ? c.usuarioDesbloqueio : nada);
    Preenche(QStringLiteral("fatoDataLiberacao"), c.liberado() ? DataHora(c.dataDesbloqueio) : nada);
    Preenche(QStringLiteral("fatoSetorLiberacao"), c.liberado() ? c.setorDesbloqueio : nada);
    Preenche(QStringLiteral("fatoMotivoLiberacao"), c.liberado() ? c.motivoDesbloqueio : nada);
    // The observation is trimmed, so one made only of blanks shows the dash.
    Preenche(QStringLiteral("fatoObservacao"),
             c.observacao.trimmed().isEmpty() ? nada : c.observacao.trimmed());
    Preenche(QStringLiteral("emissao"), DataHora(emissao));
}

void TF_RelatorioBloqueio::B_ImprimeClick()
{
    // The paper's issue time is the moment it is printed.
    emissao = DataHoraServidor();
    ImprimeNaImpressoraPadrao(Relatorio);
}

void TF_RelatorioBloqueio::B_ExportaPdfClick()
{
    // An empty path means the user cancelled, and nothing is written.
    const QString arquivo = EscolheArquivoPdf(QStringLiteral("Salvar o relatório"));
    if (arquivo.isEmpty()) return;
    // A write failure throws, so the confirmation below appears only after a successful save.
    ExportaPdf(arquivo);
    platform::Dialogs::current().information(QStringLiteral("Relatório salvo em \"%1\".").arg(arquivo));
}

void TF_RelatorioBloqueio::ExportaPdf(const QString& arquivo)
{
    emissao = DataHoraServidor();
    if (!Relatorio.writePdf(arquivo))
        throw platform::Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(arquivo));
}

void TF_RelatorioBloqueio::B_ListaRecallClick()
{
    // V_IdBloqueio is set only by Abre; before that it is 0.
    AbreListaRecall(this, V_IdBloqueio);
}

void AbreRelatorioBloqueio(QWidget* pai, qint64 idBloqueio)
{
    // The form lives on the stack and is destroyed when exec returns.
    TF_RelatorioBloqueio relatorio(pai);
    // Abre runs before exec, so a missing or forbidden record ends the command before the window
    // ever shows.
    relatorio.Abre(idBloqueio);
    relatorio.exec();
}

/*
 * Builds and runs the quality control screen, where labels are searched, blocked and released,
 * with further tabs for blocked documents and returns. The constructor lays out every widget
 * through the local helpers below. The search button then turns on the label query's sections and
 * sets its parameters from the filters before opening it. The query's after-open, after-scroll and
 * after-close hooks switch the block, release, inquiry and detail buttons by the current row's
 * block situation. Code and label fields register exit and F3 rules in m_saidas and m_teclas,
 * which eventFilter runs, and a silent abort from a rule keeps the operator in the field.
 */
#include <forms/quality/U_BloqueioProducao.h>

#include <forms/quality/U_ConsultaEtiquetasSQL.h>

#include <data/U_Rotinas.h>
#include <data/U_SecoesSQL.h>
#include <platform/core/SilentAbort.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <tuple>

using platform::Dialogs;

TF_BloqueioProducao* F_BloqueioProducao = nullptr;

namespace {

// A right-aligned caption for the left cell of a field's row, so the captions line up against
// their fields.
QLabel* legenda(const QString& texto, QWidget* parent)
{
    auto* l = new QLabel(texto, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel* legendaCodigo(const QString& nome, const QString& placeholder, QWidget* parent)
{
    auto* l = new QLabel(placeholder, parent);
    l->setObjectName(nome);
    l->setStyleSheet(QStringLiteral("QLabel { color: navy; font-weight: bold; }"));
    l->setMinimumWidth(180);
    return l;
}

// A numeric code field of fixed width, 70 pixels unless `largura` is given. A value of 0 is the
// empty field, and the search does not count it as a filter.
platform::NumericEdit* campoCodigo(const QString& nome, QWidget* parent, int largura = 70)
{
    auto* e = new platform::NumericEdit(parent);
    e->setObjectName(nome);
    e->setFixedWidth(largura);
    return e;
}

// The "..." search button beside a code field. With no focus policy, a click leaves the focus in
// the code field, so the field's exit rule is not run by the click, and tabbing skips the button.
// The keyboard way to search is F3 inside the field, which eventFilter handles.
QToolButton* botaoPesquisa(const QString& nome, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Pesquisar (F3)"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A date field that starts disabled. Ticking the check box of its range enables it, and PintaDatas
// greys it while it is disabled.
platform::DateEdit* campoData(const QString& nome, QWidget* parent)
{
    auto* d = new platform::DateEdit(parent);
    d->setObjectName(nome);
    d->setFixedWidth(90);
    d->setEnabled(false);
    return d;
}

// A clickable caption. Each caller connects its click to the check box of the same row, so a click
// on the caption also ticks the box.
platform::LinkLabel* rotuloClicavel(const QString& nome, const QString& texto, QWidget* parent)
{
    auto* l = new platform::LinkLabel(texto, parent);
    l->setObjectName(nome);
    l->setStyleSheet(QStringLiteral("QLabel { color: black; }"));
    return l;
}

// A code field's three controls in one row of a grid layout.
void linhaCodigo(QGridLayout* g, int linha, int coluna, const QString& caption, QWidget* edt,
                 QToolButton* btn, QLabel* txt)
{
    // The caption goes in `coluna` and the edit, button and description go in `coluna + 1`. Only
    // the description stretches, so the edit keeps its fixed width. Example: linhaCodigo(g, 1, 2,
    // "Produto", ...) puts the caption at row 1, column 2 and its three controls at row 1, column
    // 3.
    g->addWidget(legenda(caption, edt->parentWidget()), linha, coluna);
    auto* h = new QHBoxLayout;
    h->setSpacing(2);
    h->addWidget(edt);
    h->addWidget(btn);
    h->addWidget(txt, 1);
    g->addLayout(h, linha, coluna + 1);
}

// A flat tool button whose only visible content is a standard style icon; the hint appears on
// hover.
QToolButton* botaoBarra(const QString& nome, const QString& hint, QStyle::StandardPixmap icone,
                        QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icone));
    b->setAutoRaise(true);
    return b;
}

QLabel* valorTotal(const QString& nome, const QString& texto, QWidget* parent)
{
    auto* l = new QLabel(texto, parent);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    l->setStyleSheet(QStringLiteral("QLabel { color: navy; font-weight: bold; }"));
    return l;
}

using Coluna = platform::ResultGrid::Column;

// A visible column whose `campo` names the query field. Both texts are read as UTF-8, so captions
// keep their accents.
Coluna coluna(const char* campo, const char* titulo)
{
    Coluna c;
    c.field = QString::fromUtf8(campo);
    c.caption = QString::fromUtf8(titulo);
    return c;
}

// A column the operator does not see; `escolhida`: whether the column chooser offers it.
Coluna colunaOculta(const char* campo, bool escolhida = true)
{
    // The field name doubles as the caption, which is the name the column chooser lists when
    // `escolhida` lets it appear there.
    Coluna c = coluna(campo, campo);
    c.visible = false;
    c.customizable = escolhida;
    return c;
}

// Quantities and weights with their totals under the grid.
Coluna colunaQuantidade(const char* campo, const char* titulo, platform::ResultGrid::Summary total)
{
    // `total` chooses how the footer summarises. The labels grid counts rows with Summary::Count,
    // while the documents and returns grids add up the field with Summary::Sum. Only the footer
    // gets the mask; the cells keep the grid's default format.
    Coluna c = coluna(campo, titulo);
    c.footer = total;
    c.footerMask = QStringLiteral(",0");
    return c;
}

// A weight is always summed. The cells and the footer share one mask, so the footer reads like the
// rows above it.
Coluna colunaPeso(const char* campo, const char* titulo)
{
    Coluna c = coluna(campo, titulo);
    c.footer = platform::ResultGrid::Summary::Sum;
    c.footerMask = QStringLiteral(",0.000");
    c.mask = QStringLiteral(",0.000");
    return c;
}

// `popup` is the size of the window that shows the whole text of a long note, for example 300 by
// 190 in the documents grid.
Coluna colunaMemo(const char* campo, const char* titulo, QSize popup)
{
    Coluna c = coluna(campo, titulo);
    c.memoPopup = popup;
    return c;
}

// A date range the operator switches on: its clickable caption (which ticks the check box) in column 0
// of row `linha`, the check box and the first and last day in column 1.
std::tuple<platform::LinkLabel*, QCheckBox*, platform::DateEdit*, platform::DateEdit*>
linhaPeriodo(QGridLayout* g, int linha, const QString& texto, const std::array<const char*, 4>& nomes,
             QWidget* parent)
{
    // `nomes` gives, in order, the object names of the caption, the check box, the first day and
    // the last day. The tuple comes back in the same order for std::tie at the call site.
    auto* rotulo = rotuloClicavel(QString::fromUtf8(nomes[0]), texto, parent);
    auto* marca = new QCheckBox(parent);
    marca->setObjectName(QString::fromUtf8(nomes[1]));
    auto* inicio = campoData(QString::fromUtf8(nomes[2]), parent);
    auto* fim = campoData(QString::fromUtf8(nomes[3]), parent);
    g->addWidget(rotulo, linha, 0, Qt::AlignRight);
    auto* h = new QHBoxLayout;
    h->addWidget(marca);
    h->addWidget(inicio);
    h->addWidget(new QLabel(QStringLiteral("a"), parent));
    h->addWidget(fim);
    h->addStretch(1);
    g->addLayout(h, linha, 1);
    // The caption calls click() on the box rather than setting its state. The box's own clicked
    // signal therefore fires, and whatever handles it runs just as when the operator clicks the
    // box.
    QObject::connect(rotulo, &platform::LinkLabel::clicked, marca, &QCheckBox::click);
    return {rotulo, marca, inicio, fim};
}

// The document filter of a blocks tab: "Número Documento" (which ticks the check box) in column 2 of row
// `linha`, the check box, the operator and the text in column 3; operator and text start disabled.
std::tuple<platform::LinkLabel*, QCheckBox*, QComboBox*, QLineEdit*>
linhaDocumento(QGridLayout* g, int linha, const std::array<const char*, 4>& nomes, QWidget* parent)
{
    // `nomes` orders the caption, check box, operator and text in the same way as the returned
    // tuple.
    auto* rotulo = rotuloClicavel(QString::fromUtf8(nomes[0]), QStringLiteral("Número Documento"), parent);
    auto* marca = new QCheckBox(parent);
    marca->setObjectName(QString::fromUtf8(nomes[1]));
    auto* operador = new QComboBox(parent);
    operador->setObjectName(QString::fromUtf8(nomes[2]));
    operador->addItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                        QStringLiteral("=")});
    operador->setEnabled(false);
    auto* texto = new QLineEdit(parent);
    texto->setObjectName(QString::fromUtf8(nomes[3]));
    texto->setEnabled(false);
    g->addWidget(rotulo, linha, 2, Qt::AlignRight);
    auto* h = new QHBoxLayout;
    h->addWidget(marca);
    h->addWidget(operador);
    h->addWidget(texto, 1);
    g->addLayout(h, linha, 3);
    QObject::connect(rotulo, &platform::LinkLabel::clicked, marca, &QCheckBox::click);
    return {rotulo, marca, operador, texto};
}

// A tab's result grid over `q`, with the "Detalhes do Bloqueio" button beside it (disabled until a row
// allows it).
std::tuple<platform::ResultGrid*, QToolButton*> gradeComDetalhe(QVBoxLayout* aba, platform::Query* q,
                                                                const char* nomeGrade,
                                                                const char* nomeDetalhe, QWidget* parent)
{
    // The grid takes all spare width in its row, and the row takes all spare height in the tab.
    // The filters above and the bar below therefore keep their size, and the detail button stays
    // at the top of the row.
    auto* linha = new QHBoxLayout;
    auto* grade = new platform::ResultGrid(parent);
    grade->setObjectName(QString::fromUtf8(nomeGrade));
    grade->setQuery(q);
    linha->addWidget(grade, 1);
    auto* detalhe = botaoBarra(QString::fromUtf8(nomeDetalhe), QStringLiteral("Detalhes do Bloqueio"),
                               QStyle::SP_FileDialogDetailedView, parent);
    detalhe->setEnabled(false);
    linha->addWidget(detalhe, 0, Qt::AlignTop);
    aba->addLayout(linha, 1);
    return {grade, detalhe};
}

// The selection bar under a tab's grid: select all, none, invert, export, then the selected quantity
// (captioned `legendaQuantidade`) and weight.
std::tuple<QToolButton*, QToolButton*, QToolButton*, QToolButton*, QLabel*, QLabel*>
barraSelecao(QVBoxLayout* aba, const std::array<const char*, 6>& nomes, const QString& legendaQuantidade,
             QWidget* parent)
{
    // `nomes` gives the object names of the four buttons and the two totals, in the order of the
    // returned tuple.
    auto* barra = new QHBoxLayout;
    auto* todos = botaoBarra(QString::fromUtf8(nomes[0]), QStringLiteral("Selecionar Todos"),
                             QStyle::SP_DialogApplyButton, parent);
    auto* nenhum = botaoBarra(QString::fromUtf8(nomes[1]), QStringLiteral("Desmarcar Todos"),
                              QStyle::SP_DialogDiscardButton, parent);
    auto* inverter = botaoBarra(QString::fromUtf8(nomes[2]), QStringLiteral("Inverter Seleção"),
                                QStyle::SP_BrowserReload, parent);
    auto* exportar = botaoBarra(QString::fromUtf8(nomes[3]), QStringLiteral("Exportar para Excel"),
                                QStyle::SP_DialogSaveButton, parent);
    // The totals start as a formatted zero, using the same masks as the screen's other selection
    // totals: two decimals for quantity and three for weight.
    auto* quantidade = valorTotal(QString::fromUtf8(nomes[4]),
                                  platform::formatNumber(0, QStringLiteral("###,###,##0.00")), parent);
    auto* peso = valorTotal(QString::fromUtf8(nomes[5]),
                            platform::formatNumber(0, QStringLiteral("###,###,##0.000")), parent);
    for (QWidget* w : std::initializer_list<QWidget*>{todos, nenhum, inverter, exportar})
        barra->addWidget(w);
    barra->addStretch(1);
    barra->addWidget(new QLabel(legendaQuantidade, parent));
    barra->addWidget(quantidade);
    barra->addWidget(new QLabel(QStringLiteral("Peso Selecionado"), parent));
    barra->addWidget(peso);
    aba->addLayout(barra);
    return {todos, nenhum, inverter, exportar, quantidade, peso};
}

} // namespace

// Widgets are built before FormCreate runs, because FormCreate switches B_Bloquear and
// B_Desbloquear and needs them to exist.
TF_BloqueioProducao::TF_BloqueioProducao(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_BloqueioProducao"));
    setWindowTitle(QStringLiteral("Controle de Qualidade"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1280, 860);
    MontaTela();
    FormCreate();
}

TF_BloqueioProducao::~TF_BloqueioProducao()
{
    // The global is cleared only when it still points at this screen, so destroying some other
    // instance never clears a pointer to a live one.
    if (F_BloqueioProducao == this) F_BloqueioProducao = nullptr;
}

// Lays out the toolbar, the company bar, the three tabs and the grids' shared menu, then fills
// each tab. The tab-change connection comes after all of this, because a tab change can start
// B_LocalizarClick, which uses the queries and fields that the tabs create.
void TF_BloqueioProducao::MontaTela()
{
    const QIcon vazio;
    B_Localizar = AdicionaBotao(QStringLiteral("B_Localizar"), QStringLiteral("&Localizar"),
                                QStringLiteral("Localizar "),
                                style()->standardIcon(QStyle::SP_FileDialogContentsView), 80);
    B_Bloquear = AdicionaBotao(QStringLiteral("B_Bloquear"), QStringLiteral("&Bloquear"),
                               QStringLiteral("Bloquear Registros Selecionados"),
                               style()->standardIcon(QStyle::SP_DialogNoButton), 80);
    B_Desbloquear = AdicionaBotao(QStringLiteral("B_Desbloquear"), QStringLiteral("&Desbloquear"),
                                  QStringLiteral("Desbloquear Registros Selecionados"),
                                  style()->standardIcon(QStyle::SP_DialogYesButton), 100);
    B_ConsultaEtiqueta =
        AdicionaBotao(QStringLiteral("B_ConsultaEtiqueta"), QStringLiteral("&Consulta Etiqueta"),
                      QStringLiteral("Consulta Etiqueta Selecionada"),
                      style()->standardIcon(QStyle::SP_FileDialogInfoView), 135);
    // Stays disabled until the label query's after-open finds rows.
    B_ConsultaEtiqueta->setEnabled(false);
    B_LimparFiltro = AdicionaBotao(QStringLiteral("B_LimparFiltro"), QStringLiteral("&Limpar Filtros"),
                                   QStringLiteral("Limpar Filtros da Tela"),
                                   style()->standardIcon(QStyle::SP_DialogResetButton), 115);
    connect(B_Localizar, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::B_LocalizarClick));
    connect(B_Bloquear, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::B_BloquearClick));
    connect(B_Desbloquear, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::B_DesbloquearClick));
    connect(B_ConsultaEtiqueta, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::B_ConsultaEtiquetaClick));
    connect(B_LimparFiltro, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::B_LimparFiltroClick));

    // Company bar
    pnlFiltroPrincipal = new QWidget(Corpo);
    pnlFiltroPrincipal->setObjectName(QStringLiteral("pnlFiltroPrincipal"));
    auto* barra = new QGridLayout(pnlFiltroPrincipal);
    barra->setContentsMargins(2, 2, 2, 2);
    edtEmpresa = campoCodigo(QStringLiteral("edtEmpresa"), pnlFiltroPrincipal);
    // Only the company field groups its digits; the other code fields show the plain number.
    edtEmpresa->setThousandSeparator(true);
    btnEmpresa = botaoPesquisa(QStringLiteral("btnEmpresa"), pnlFiltroPrincipal);
    lblEmpresa = legendaCodigo(QStringLiteral("lblEmpresa"), QStringLiteral("<Todas>"), pnlFiltroPrincipal);
    linhaCodigo(barra, 0, 0, QStringLiteral("Empresa"), edtEmpresa, btnEmpresa, lblEmpresa);
    // Column 1 holds the company's controls and takes the bar's spare width.
    barra->setColumnStretch(1, 1);
    CorpoLayout->addWidget(pnlFiltroPrincipal);

    // The tabs are added in a fixed order, and TotalizaSelecao takes 0, 1 and 2 for their grids in
    // that same order. PgC_ControleQualidadeChange and B_LocalizarClick tell the pages apart by
    // pointer, not by index.
    PgC_ControleQualidade = new QTabWidget(Corpo);
    PgC_ControleQualidade->setObjectName(QStringLiteral("PgC_ControleQualidade"));
    TbS_Etiquetas = new QWidget;
    TbS_Etiquetas->setObjectName(QStringLiteral("TbS_Etiquetas"));
    TbS_DocumentosBloqueados = new QWidget;
    TbS_DocumentosBloqueados->setObjectName(QStringLiteral("TbS_DocumentosBloqueados"));
    TbS_Devolucoes = new QWidget;
    TbS_Devolucoes->setObjectName(QStringLiteral("TbS_Devolucoes"));
    PgC_ControleQualidade->addTab(TbS_Etiquetas, QStringLiteral("Etiquetas"));
    PgC_ControleQualidade->addTab(TbS_DocumentosBloqueados, QStringLiteral("Documentos Bloqueados"));
    PgC_ControleQualidade->addTab(TbS_Devolucoes, QStringLiteral("Devoluções"));
    CorpoLayout->addWidget(PgC_ControleQualidade, 1);

    // One context menu is shared by all three grids, and its single checkable action toggles the
    // dynamic filters.
    PopupMenuGrid = new QMenu(this);
    AtivarFiltrosDinamicos = PopupMenuGrid->addAction(QStringLiteral("Ativar Filtros Dinâmicos"));
    AtivarFiltrosDinamicos->setCheckable(true);
    connect(AtivarFiltrosDinamicos, &QAction::triggered, this,
            platform::guarded(this, &TF_BloqueioProducao::AtivarFiltrosDinamicosClick));

    // The three tabs are filled in page order. MontaAbaEtiquetas also creates Q_LoteEntrada and
    // Q_Linha, which FormShow and the search use.
    MontaAbaEtiquetas();
    MontaAbaDocumentos();
    MontaAbaDevolucoes();
    MontaConsultasDocumentos();

    // This is connected last, so building the tabs never starts a search. FormShow also blocks
    // this signal when it switches back to the labels tab.
    connect(PgC_ControleQualidade, &QTabWidget::currentChanged, this,
            platform::guarded(this, &TF_BloqueioProducao::PgC_ControleQualidadeChange));

    // The exit and key rules of the fields need no filter of their own: the base screen already sees
    // every event of the application first (key preview), and a second filter on a field would run its
    // exit rule twice each time the focus leaves it.
}

// Builds the labels tab from top to bottom: the main filter panel, then the row with the dates and
// the label number, then two panels that start hidden (more filters and origin tracking), then the
// grid with its detail button and the selection bar. The exit and F3 rules of its code fields go
// into m_saidas and m_teclas, keyed by widget pointer.
void TF_BloqueioProducao::MontaAbaEtiquetas()
{
    auto* aba = new QVBoxLayout(TbS_Etiquetas);
    aba->setContentsMargins(2, 2, 2, 2);
    aba->setSpacing(2);

    Panel4 = new QWidget(TbS_Etiquetas);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* g = new QGridLayout(Panel4);
    g->setContentsMargins(2, 2, 2, 2);
    g->setVerticalSpacing(2);
    RdG_Situacao = new platform::RadioGroup(
        QStringLiteral("Situação"),
        {QStringLiteral("Desbloqueados"), QStringLiteral("Bloqueados"), QStringLiteral("Todos")}, 3, Panel4);
    RdG_Situacao->setObjectName(QStringLiteral("RdG_Situacao"));
    RdG_Situacao->setItemIndex(0);
    g->addWidget(RdG_Situacao, 0, 0, 1, 2);
    connect(RdG_Situacao, &platform::RadioGroup::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::RdG_SituacaoClick));

    edtAlmoxarifado = campoCodigo(QStringLiteral("edtAlmoxarifado"), Panel4);
    btnAlmoxarifado = botaoPesquisa(QStringLiteral("btnAlmoxarifado"), Panel4);
    lblAlmoxarifado = legendaCodigo(QStringLiteral("lblAlmoxarifado"), QStringLiteral("<Todos>"), Panel4);
    linhaCodigo(g, 1, 0, QStringLiteral("Almoxarifado"), edtAlmoxarifado, btnAlmoxarifado, lblAlmoxarifado);
    edtLinhaProd = campoCodigo(QStringLiteral("edtLinhaProd"), Panel4);
    btnLinhaProd = botaoPesquisa(QStringLiteral("btnLinhaProd"), Panel4);
    lblLinhaProd = legendaCodigo(QStringLiteral("lblLinhaProd"), QStringLiteral("<Todas>"), Panel4);
    linhaCodigo(g, 2, 0, QStringLiteral("Linha de Produção"), edtLinhaProd, btnLinhaProd, lblLinhaProd);
    edtProduto = campoCodigo(QStringLiteral("edtProduto"), Panel4);
    btnProduto = botaoPesquisa(QStringLiteral("btnProduto"), Panel4);
    txtProduto = legendaCodigo(QStringLiteral("txtProduto"), QStringLiteral("<Todos>"), Panel4);
    linhaCodigo(g, 1, 2, QStringLiteral("Produto"), edtProduto, btnProduto, txtProduto);
    edtOrdemProducao = campoCodigo(QStringLiteral("edtOrdemProducao"), Panel4);
    btnOrdemProducao = botaoPesquisa(QStringLiteral("btnOrdemProducao"), Panel4);
    txtOrdemProducao = legendaCodigo(QStringLiteral("txtOrdemProducao"), QStringLiteral("<Todas>"), Panel4);
    linhaCodigo(g, 2, 2, QStringLiteral("Ordem de Produção"), edtOrdemProducao, btnOrdemProducao,
                txtOrdemProducao);

    ckbxListarSomenteProdSemLinha =
        new QCheckBox(QStringLiteral("Listar somente produtos sem linha de produção"), Panel4);
    ckbxListarSomenteProdSemLinha->setObjectName(QStringLiteral("ckbxListarSomenteProdSemLinha"));
    g->addWidget(ckbxListarSomenteProdSemLinha, 3, 1);
    connect(ckbxListarSomenteProdSemLinha, &QCheckBox::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::ckbxListarSomenteProdSemLinhaClick));
    // Index 0, "Etiquetas Ativas", makes the search turn on section P_ETIQUETAS_ATIVAS; "Todas"
    // leaves that section off.
    RdG_SituacaoEtiquetas = new platform::RadioGroup(
        QString(), {QStringLiteral("Etiquetas Ativas"), QStringLiteral("Todas")}, 2, Panel4);
    RdG_SituacaoEtiquetas->setObjectName(QStringLiteral("RdG_SituacaoEtiquetas"));
    RdG_SituacaoEtiquetas->setItemIndex(0);
    g->addWidget(RdG_SituacaoEtiquetas, 0, 2, 1, 2);
    connect(RdG_SituacaoEtiquetas, &platform::RadioGroup::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::RdG_SituacaoEtiquetasClick));

    // Builds one switchable date range. Its widgets are named "lbl", "ckb" and "edt"…"Ini"/"Fim"
    // around one suffix, and ckbDataClick and lblDataClick find a range's partners through these
    // names alone, so all four must share the suffix. Example: the suffix "DataAbate" gives
    // lblDataAbate, ckbDataAbate, edtDataAbateIni and edtDataAbateFim.
    auto datas = [&](QWidget* pai, QGridLayout* grade, int linha, int coluna, const QString& caption,
                     const QString& sufixo, platform::LinkLabel*& rotulo, QCheckBox*& caixa,
                     platform::DateEdit*& ini, platform::DateEdit*& fim) {
        rotulo = rotuloClicavel(QStringLiteral("lbl") + sufixo, caption, pai);
        caixa = new QCheckBox(pai);
        caixa->setObjectName(QStringLiteral("ckb") + sufixo);
        ini = campoData(QStringLiteral("edt") + sufixo + QStringLiteral("Ini"), pai);
        fim = campoData(QStringLiteral("edt") + sufixo + QStringLiteral("Fim"), pai);
        grade->addWidget(rotulo, linha, coluna, Qt::AlignRight);
        auto* h = new QHBoxLayout;
        h->addWidget(caixa);
        h->addWidget(ini);
        h->addWidget(new QLabel(QStringLiteral("a"), pai));
        h->addWidget(fim);
        h->addStretch(1);
        grade->addLayout(h, linha, coluna + 1);
        // The pointers are copied out of the reference parameters because the connected lambdas
        // run long after this call has returned.
        QCheckBox* c = caixa;
        connect(caixa, &QCheckBox::clicked, this,
                [this, c] { platform::runGuarded([&] { ckbDataClick(c); }); });
        platform::LinkLabel* r = rotulo;
        connect(rotulo, &platform::LinkLabel::clicked, this,
                [this, r] { platform::runGuarded([&] { lblDataClick(r); }); });
    };
    // The block date range sits on the main panel at row 3, columns 2 and 3; the production and
    // slaughter ranges follow on pnlFiltros.
    datas(Panel4, g, 3, 2, QStringLiteral("Data Bloqueio"), QStringLiteral("DataBloqueio"), lblDataBloqueio,
          ckbDataBloqueio, edtDataBloqueioIni, edtDataBloqueioFim);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    aba->addWidget(Panel4);

    pnlFiltros = new QWidget(TbS_Etiquetas);
    pnlFiltros->setObjectName(QStringLiteral("pnlFiltros"));
    auto* f = new QGridLayout(pnlFiltros);
    f->setContentsMargins(2, 0, 2, 0);
    datas(pnlFiltros, f, 0, 0, QStringLiteral("Data Produção"), QStringLiteral("DataProducao"),
          lblDataProducao, ckbDataProducao, edtDataProducaoIni, edtDataProducaoFim);
    datas(pnlFiltros, f, 0, 2, QStringLiteral("Data Abate"), QStringLiteral("DataAbate"), lblDataAbate,
          ckbDataAbate, edtDataAbateIni, edtDataAbateFim);
    // This is the label number filter. Ticking it unticks every date range, and ticking a date
    // range unticks it, so the two kinds of filter are switched on one at a time.
    ckbEtiqueta = new QCheckBox(QStringLiteral("Etiqueta"), pnlFiltros);
    ckbEtiqueta->setObjectName(QStringLiteral("ckbEtiqueta"));
    edtEtiqueta = new QLineEdit(pnlFiltros);
    edtEtiqueta->setObjectName(QStringLiteral("edtEtiqueta"));
    edtEtiqueta->setEnabled(false);
    edtEtiqueta->setMaxLength(60);
    edtEtiqueta->setMinimumWidth(140);
    f->addWidget(ckbEtiqueta, 0, 4);
    f->addWidget(edtEtiqueta, 0, 5);
    connect(ckbEtiqueta, &QCheckBox::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::ckbEtiquetaClick));
    // Leaving the field looks up the label or pallet. The lookup can fill the company, stock
    // location and product, and can start a search (see edtEtiquetaExit).
    m_saidas.insert(edtEtiqueta, [this] { edtEtiquetaExit(); });
    // The two links toggle their panels by comparing their own text. The texts set here, in
    // FormShow and in the click handlers therefore all take part in the toggle.
    lblMostrarMenosMais = new platform::LinkLabel(QStringLiteral("Mostrar Mais"), pnlFiltros);
    lblMostrarMenosMais->setObjectName(QStringLiteral("lblMostrarMenosMais"));
    lblMostrarRastreioOrigem = new platform::LinkLabel(QStringLiteral("Mostrar Rastreio Origem"), pnlFiltros);
    lblMostrarRastreioOrigem->setObjectName(QStringLiteral("lblMostrarRastreioOrigem"));
    for (platform::LinkLabel* l : {lblMostrarMenosMais, lblMostrarRastreioOrigem})
        l->setStyleSheet(QStringLiteral("QLabel { color: navy; text-decoration: underline; }"));
    f->addWidget(lblMostrarMenosMais, 0, 6, Qt::AlignRight);
    f->addWidget(lblMostrarRastreioOrigem, 0, 7, Qt::AlignRight);
    f->setColumnStretch(5, 1);
    connect(lblMostrarMenosMais, &platform::LinkLabel::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::lblMostrarMenosMaisClick));
    connect(lblMostrarRastreioOrigem, &platform::LinkLabel::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::lblMostrarRastreioOrigemClick));
    aba->addWidget(pnlFiltros);

    // A panel of further code filters, hidden until lblMostrarMenosMaisClick shows it.
    pnlFiltros2 = new QWidget(TbS_Etiquetas);
    pnlFiltros2->setObjectName(QStringLiteral("pnlFiltros2"));
    auto* m = new QGridLayout(pnlFiltros2);
    m->setContentsMargins(2, 0, 2, 0);
    m->setVerticalSpacing(2);
    // One row of the more-filters panel: its caption, the object-name suffix, the placeholder
    // shown while empty, and where to store the three widgets it creates.
    struct Campo
    {
        const char* caption;
        const char* sufixo;
        const char* placeholder;
        platform::NumericEdit** edt;
        QToolButton** btn;
        QLabel** txt;
    };
    const Campo maisFiltros[] = {
        {"Câmara", "Camara", "<Todas>", &edtCamara, &btnCamara, &txtCamara},
        {"Endereço", "Endereco", "<Todos>", &edtEndereco, &btnEndereco, &txtEndereco},
        {"Pallet", "Pallet", "<Todas>", &edtPallet, &btnPallet, &txtPallet},
        {"Ordem de Venda", "OrdemVenda", "<Todas>", &edtOrdemVenda, &btnOrdemVenda, &txtOrdemVenda},
        {"Recepção", "Recepcao", "<Todas>", &edtRecepcao, &btnRecepcao, &txtRecepcao},
        {"B.O.", "BO", "<Todos>", &edtBO, &btnBO, &txtBO},
        {"Mercado Destino", "Destino", "<Todos>", &edtDestino, &btnDestino, &txtDestino},
    };
    int linha = 0;
    for (const Campo& c : maisFiltros) {
        const QString sufixo = QString::fromUtf8(c.sufixo);
        *c.edt = campoCodigo(QStringLiteral("edt") + sufixo, pnlFiltros2);
        *c.btn = botaoPesquisa(QStringLiteral("btn") + sufixo, pnlFiltros2);
        *c.txt = legendaCodigo(QStringLiteral("txt") + sufixo, QString::fromUtf8(c.placeholder), pnlFiltros2);
        // Each column pair holds four fields: entry n goes to row n % 4 in columns (n / 4) * 2 and
        // the one after. Recepção, the fifth entry (n = 4), lands at row 0, column 2. Mercado
        // Destino (n = 6) lands at row 2, column 2, which leaves rows 3 and 4 of that column for
        // Rastreabilidade and SIF.
        linhaCodigo(m, linha % 4, (linha / 4) * 2, QString::fromUtf8(c.caption), *c.edt, *c.btn, *c.txt);
        QWidget* e = *c.edt;
        // These fields share the generic edtExit, edtKeyDown and btnClick, which receive the
        // widget itself so they can tell the fields apart.
        m_saidas.insert(e, [this, e] { edtExit(e); });
        m_teclas.insert(e, [this, e](int key) { edtKeyDown(e, key); });
        QToolButton* b = *c.btn;
        connect(b, &QToolButton::clicked, this, [this, b] { platform::runGuarded([&] { btnClick(b); }); });
        ++linha;
    }
    // Free-text filters, which the search uses whenever their trimmed text is not empty.
    edtRastreabilidade = new QLineEdit(pnlFiltros2);
    edtRastreabilidade->setObjectName(QStringLiteral("edtRastreabilidade"));
    edtSIF = new QLineEdit(pnlFiltros2);
    edtSIF->setObjectName(QStringLiteral("edtSIF"));
    m->addWidget(legenda(QStringLiteral("Rastreabilidade"), pnlFiltros2), 3, 2);
    m->addWidget(edtRastreabilidade, 3, 3);
    m->addWidget(legenda(QStringLiteral("SIF"), pnlFiltros2), 4, 2);
    m->addWidget(edtSIF, 4, 3);
    m->setColumnStretch(1, 1);
    m->setColumnStretch(3, 1);
    pnlFiltros2->hide();
    aba->addWidget(pnlFiltros2);

    // Origin-tracking filters, hidden until lblMostrarRastreioOrigemClick shows them. When a
    // receiving order is given, the search checks each of them against that order.
    pnlFiltrosRastreioOrigem = new QWidget(TbS_Etiquetas);
    pnlFiltrosRastreioOrigem->setObjectName(QStringLiteral("pnlFiltrosRastreioOrigem"));
    auto* o = new QGridLayout(pnlFiltrosRastreioOrigem);
    o->setContentsMargins(2, 0, 2, 0);
    o->setVerticalSpacing(2);
    edtOrdemRecebimento = campoCodigo(QStringLiteral("edtOrdemRecebimento"), pnlFiltrosRastreioOrigem);
    btnOrdemRecebimento = botaoPesquisa(QStringLiteral("btnOrdemRecebimento"), pnlFiltrosRastreioOrigem);
    txtOrdemRecebimento = legendaCodigo(QStringLiteral("txtOrdemRecebimento"), QStringLiteral("<Todas>"),
                                        pnlFiltrosRastreioOrigem);
    linhaCodigo(o, 0, 0, QStringLiteral("Ordem Recebimento"), edtOrdemRecebimento, btnOrdemRecebimento,
                txtOrdemRecebimento);
    // Of the origin fields, only the receiving order gets an F3 rule. The other four have exit
    // rules of their own and search only through their buttons.
    m_saidas.insert(edtOrdemRecebimento, [this] { edtExit(edtOrdemRecebimento); });
    m_teclas.insert(edtOrdemRecebimento, [this](int key) { edtKeyDown(edtOrdemRecebimento, key); });
    edtRastreioOrigem = campoCodigo(QStringLiteral("edtRastreioOrigem"), pnlFiltrosRastreioOrigem);
    btnRastreioOrigem = botaoPesquisa(QStringLiteral("btnRastreioOrigem"), pnlFiltrosRastreioOrigem);
    txtRastreioOrigem = legendaCodigo(QStringLiteral("txtRastreioOrigem"), QStringLiteral("<Todos>"),
                                      pnlFiltrosRastreioOrigem);
    linhaCodigo(o, 1, 0, QStringLiteral("ID Rastreio Origem"), edtRastreioOrigem, btnRastreioOrigem,
                txtRastreioOrigem);
    m_saidas.insert(edtRastreioOrigem, [this] { edtRastreioOrigemExit(); });
    // The document and lot of origin are free text rather than numeric codes, so the search binds
    // them as text.
    edtDocumento = new QLineEdit(pnlFiltrosRastreioOrigem);
    edtDocumento->setObjectName(QStringLiteral("edtDocumento"));
    edtDocumento->setAlignment(Qt::AlignRight);
    edtDocumento->setFixedWidth(110);
    btnDocumento = botaoPesquisa(QStringLiteral("btnDocumento"), pnlFiltrosRastreioOrigem);
    txtDocumento =
        legendaCodigo(QStringLiteral("txtDocumento"), QStringLiteral("<Todos>"), pnlFiltrosRastreioOrigem);
    linhaCodigo(o, 2, 0, QStringLiteral("Documento"), edtDocumento, btnDocumento, txtDocumento);
    m_saidas.insert(edtDocumento, [this] { edtDocumentoExit(); });
    edtSIFOrigem = campoCodigo(QStringLiteral("edtSIFOrigem"), pnlFiltrosRastreioOrigem);
    btnSIFOrigem = botaoPesquisa(QStringLiteral("btnSIFOrigem"), pnlFiltrosRastreioOrigem);
    txtSIFOrigem =
        legendaCodigo(QStringLiteral("txtSIFOrigem"), QStringLiteral("<Todos>"), pnlFiltrosRastreioOrigem);
    linhaCodigo(o, 0, 2, QStringLiteral("SIF Origem"), edtSIFOrigem, btnSIFOrigem, txtSIFOrigem);
    m_saidas.insert(edtSIFOrigem, [this] { edtSIFOrigemExit(); });
    edtLoteOrigem = new QLineEdit(pnlFiltrosRastreioOrigem);
    edtLoteOrigem->setObjectName(QStringLiteral("edtLoteOrigem"));
    edtLoteOrigem->setAlignment(Qt::AlignRight);
    edtLoteOrigem->setFixedWidth(110);
    btnLoteOrigem = botaoPesquisa(QStringLiteral("btnLoteOrigem"), pnlFiltrosRastreioOrigem);
    txtLoteOrigem =
        legendaCodigo(QStringLiteral("txtLoteOrigem"), QStringLiteral("<Todos>"), pnlFiltrosRastreioOrigem);
    linhaCodigo(o, 1, 2, QStringLiteral("Lote Origem"), edtLoteOrigem, btnLoteOrigem, txtLoteOrigem);
    m_saidas.insert(edtLoteOrigem, [this] { edtLoteOrigemExit(); });
    for (QToolButton* b : {btnOrdemRecebimento, btnRastreioOrigem, btnDocumento, btnSIFOrigem, btnLoteOrigem})
        connect(b, &QToolButton::clicked, this, [this, b] { platform::runGuarded([&] { btnClick(b); }); });
    o->setColumnStretch(1, 1);
    o->setColumnStretch(3, 1);
    pnlFiltrosRastreioOrigem->hide();
    aba->addWidget(pnlFiltrosRastreioOrigem);

    // Grid, detail button and selection bar.
    Q_LoteEntrada = new platform::Query(this);
    Q_LoteEntrada->setObjectName(QStringLiteral("Q_LoteEntrada"));
    // Q_LoteEntrada must exist before its SQL is set here and before gradeComDetalhe binds it to
    // the grid.
    MontaConsultaEtiquetas();
    Q_Linha = new platform::Query(this);
    Q_Linha->setObjectName(QStringLiteral("Q_Linha"));
    // Lists the active production lines of the companies found in EMPRESAS_PERMITIDAS, with each
    // description prefixed by the line's id.
    Q_Linha->setSql(
        {QStringLiteral("SELECT LP.ID_LINHA_PRODUCAO,"),
         QStringLiteral(
             "       CAST(LP.ID_LINHA_PRODUCAO AS VARCHAR(20)) || ' - ' || LP.DESCRICAO DESCRICAO,"),
         QStringLiteral("       LP.CODIGO_EMPRESA"), QStringLiteral("  FROM KELDA_PCP.LINHA_PRODUCAO LP"),
         QStringLiteral(" WHERE LP.ATIVA = 1"),
         QStringLiteral(
             "   AND LP.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KELDA.EMPRESAS_PERMITIDAS EP)"),
         QStringLiteral(" ORDER BY LP.ID_LINHA_PRODUCAO")});
    // Each move in Q_Linha records that line's company in empresaCorrente.
    Q_Linha->afterScroll = [this](platform::Query&) { Q_LinhaAfterScroll(); };

    std::tie(cxGridLoteEntrada, Spb_DetalhesBloqueio) =
        gradeComDetalhe(aba, Q_LoteEntrada, "cxGridLoteEntrada", "Spb_DetalhesBloqueio", TbS_Etiquetas);
    QList<Coluna> colunas;
    // The selection column comes first and is the grid's check field; it is kept out of filtering
    // and out of the column chooser.
    Coluna selecao = coluna("SELECIONADO", "");
    selecao.filterable = false;
    selecao.customizable = false;
    // This grid's quantity footer counts rows (Summary::Count), whereas the other two tabs sum a
    // quantity field.
    colunas << selecao << coluna("CODIGO_PRODUTO", "Código")
            << coluna("DESCRICAO_PRODUTO", "Descrição Produto") << coluna("NUMERO_CAIXA", "Etiqueta")
            << colunaQuantidade("QUANTIDADE_ETIQUETA", "Quantidade", platform::ResultGrid::Summary::Count)
            << colunaPeso("PESO", "Peso");
    for (auto [f, c] : std::initializer_list<std::pair<const char*, const char*>>{
             {"NUMERO_DOCUMENTO", "Número Documento"},
             {"STATUS", "Status"},
             {"DESCRICAO_ENDERECO", "Endereço"},
             {"DESCRICAO_CAMARA", "Câmara"},
             {"ID_RECEPCAO_ORIGEM", "Ordem Recebimento"},
             {"ID_RASTREIO_ORIGEM", "ID Rastreio"},
             {"LOTE_ORIGEM", "Lote Origem"},
             {"DOCUMENTO_ORIGEM", "Documento Origem"},
             {"SIF_ORIGEM", "SIF Origem"},
             {"ID_PALLET", "Pallet"},
             {"ID_TABELA_PCP", "Ordem Produção"},
             {"ID_ORDEM_VENDA", "Ordem Venda"},
             {"MERCADO_DESTINO", "Mercado Destino"},
             {"DATA_PRODUCAO", "Data Produção"},
             {"DATA_ABATE", "Data Abate"},
             {"CODIGO_RASTREABILIDADE", "Rastreabilidade"},
             {"SIF", "SIF"},
             {"DATA_BLOQUEIO", "Data Bloqueio"},
             {"USUARIO_BLOQUEIO", "Usuário Bloqueio"},
             {"DESCRICAO_SETOR_INDUSTRIA", "Setor Bloqueio"},
             {"DESCRICAO_MOTIVO_BLOQUEIO", "Motivo Bloqueio"}})
        colunas << coluna(f, c);
    // SITUACAO_BLOQUEIO is hidden, yet the after-open and after-scroll rules read it to decide
    // between block and release. ID_BLOQUEIO_LOTE_ENTRADA is hidden and also left out of the
    // column chooser.
    colunas << colunaOculta("ID_LOTE_ENTRADA") << coluna("ID_RECEPCAO_PRODUTO", "Recepção")
            << coluna("ID_BOLETIM_OCORRENCIA_DEV", "B.O.") << coluna("DS_LINHA_PRODUCAO", "Linha de Produção")
            << colunaOculta("SITUACAO_BLOQUEIO") << colunaOculta("ID_BLOQUEIO_LOTE_ENTRADA", false);
    cxGridLoteEntrada->setColumns(colunas);
    cxGridLoteEntrada->setCheckField(QStringLiteral("SELECIONADO"));
    cxGridLoteEntrada->setContextMenu(PopupMenuGrid);
    // Every change of a check mark recomputes the selected quantity and weight of the labels tab
    // (index 0).
    connect(cxGridLoteEntrada, &platform::ResultGrid::checkChanged, this,
            [this](int) { platform::runGuarded([this] { TotalizaSelecao(0); }); });
    // A double click on a row does what the Consulta Etiqueta button does.
    connect(cxGridLoteEntrada, &platform::ResultGrid::rowDoubleClicked, this,
            [this](int) { platform::runGuarded([this] { B_ConsultaEtiquetaClick(); }); });
    // The bar's widgets land in the members by tuple position, in the order of the names given.
    std::tie(b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao, Spb_ExportaExcel, Lbl_QtdeSelecionado,
             Lbl_PesoSelecionado) =
        barraSelecao(aba,
                     {"b_SelecionarTodos", "b_DesmarcarTodos", "b_InverterSelecao", "Spb_ExportaExcel",
                      "Lbl_QtdeSelecionado", "Lbl_PesoSelecionado"},
                     QStringLiteral("Quantidade Selecionada"), TbS_Etiquetas);
    connect(b_SelecionarTodos, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::b_SelecionarTodosClick));
    connect(b_DesmarcarTodos, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::b_DesmarcarTodosClick));
    connect(b_InverterSelecao, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::b_InverterSelecaoClick));
    connect(Spb_ExportaExcel, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::Spb_ExportaExcelClick));

    // Company bar and labels-tab code fields with their own rules.
    m_saidas.insert(edtEmpresa, [this] { edtEmpresaExit(); });
    // The company, stock location, line and production order fields have exit rules of their own.
    // The product field uses the generic edtExit and edtKeyDown, keyed by its widget.
    m_teclas.insert(edtEmpresa, [this](int key) { edtEmpresaKeyDown(key); });
    connect(btnEmpresa, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::btnEmpresaClick));
    m_saidas.insert(edtAlmoxarifado, [this] { edtAlmoxarifadoExit(); });
    m_teclas.insert(edtAlmoxarifado, [this](int key) { edtAlmoxarifadoKeyDown(key); });
    connect(btnAlmoxarifado, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::btnAlmoxarifadoClick));
    m_saidas.insert(edtLinhaProd, [this] { edtLinhaProdExit(); });
    m_teclas.insert(edtLinhaProd, [this](int key) { edtLinhaProdKeyDown(key); });
    connect(btnLinhaProd, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::btnLinhaProdClick));
    m_saidas.insert(edtOrdemProducao, [this] { edtOrdemProducaoExit(); });
    m_teclas.insert(edtOrdemProducao, [this](int key) { edtKeyDown(edtOrdemProducao, key); });
    connect(btnOrdemProducao, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::btnOrdemProducaoClick));
    m_saidas.insert(edtProduto, [this] { edtExit(edtProduto); });
    m_teclas.insert(edtProduto, [this](int key) { edtKeyDown(edtProduto, key); });
    connect(btnProduto, &QToolButton::clicked, this,
            [this] { platform::runGuarded([this] { btnClick(btnProduto); }); });

    // The hooks are set last, once the grid and the buttons they switch exist.
    Q_LoteEntrada->afterOpen = [this](platform::Query&) { Q_LoteEntradaAfterOpen(); };
    Q_LoteEntrada->afterScroll = [this](platform::Query&) { Q_LoteEntradaAfterScroll(); };
    Q_LoteEntrada->afterClose = [this](platform::Query&) { Q_LoteEntradaAfterClose(); };
}

// Gives the label query its SQL with every optional section; B_LocalizarClick turns the sections
// on per search.
void TF_BloqueioProducao::MontaConsultaEtiquetas()
{
    Q_LoteEntrada->setSql(ConsultaEtiquetasSQL());
}

// Builds the blocked-documents tab: the period and document filters on row 0, sector and motive on
// rows 1 and 2, then the grid and the selection bar.
void TF_BloqueioProducao::MontaAbaDocumentos()
{
    auto* aba = new QVBoxLayout(TbS_DocumentosBloqueados);
    aba->setContentsMargins(2, 2, 2, 2);
    Pnl_DadosDocumento = new QWidget(TbS_DocumentosBloqueados);
    Pnl_DadosDocumento->setObjectName(QStringLiteral("Pnl_DadosDocumento"));
    auto* g = new QGridLayout(Pnl_DadosDocumento);
    g->setContentsMargins(2, 2, 2, 2);
    // The period takes columns 0 and 1 of row 0; linhaDocumento below puts the document filter in
    // columns 2 and 3 of the same row.
    std::tie(Label4, CkB_DataBloqueio, Edt_DataBloqueioInicio, Edt_DataBloqueioFinal) =
        linhaPeriodo(g, 0, QStringLiteral("Data Bloqueio"),
                     {"Label4", "CkB_DataBloqueio", "Edt_DataBloqueioInicio", "Edt_DataBloqueioFinal"},
                     Pnl_DadosDocumento);
    edtSetorResponsavel = campoCodigo(QStringLiteral("edtSetorResponsavel"), Pnl_DadosDocumento);
    btnSetorResponsavel = botaoPesquisa(QStringLiteral("btnSetorResponsavel"), Pnl_DadosDocumento);
    Lbl_SetorResponsavel =
        legendaCodigo(QStringLiteral("Lbl_SetorResponsavel"), QStringLiteral("<Todos>"), Pnl_DadosDocumento);
    linhaCodigo(g, 1, 0, QStringLiteral("Setor Responsável"), edtSetorResponsavel, btnSetorResponsavel,
                Lbl_SetorResponsavel);
    edtMotivoBloqueio = campoCodigo(QStringLiteral("edtMotivoBloqueio"), Pnl_DadosDocumento);
    btnMotivoBloqueio = botaoPesquisa(QStringLiteral("btnMotivoBloqueio"), Pnl_DadosDocumento);
    Lbl_MotivoBloqueio =
        legendaCodigo(QStringLiteral("Lbl_MotivoBloqueio"), QStringLiteral("<Todos>"), Pnl_DadosDocumento);
    linhaCodigo(g, 2, 0, QStringLiteral("Motivo Bloqueio"), edtMotivoBloqueio, btnMotivoBloqueio,
                Lbl_MotivoBloqueio);
    std::tie(Label13, CkB_Documentos, ComboOperador, Edt_Documento) = linhaDocumento(
        g, 0, {"Label13", "CkB_Documentos", "ComboOperador", "Edt_Documento"}, Pnl_DadosDocumento);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    aba->addWidget(Pnl_DadosDocumento);
    // LimpaFiltros clears these two fields and then calls these exit rules directly, since
    // clearing a field does not run its rule.
    m_saidas.insert(edtSetorResponsavel, [this] { edtSetorResponsavelExit(); });
    m_teclas.insert(edtSetorResponsavel, [this](int key) { edtSetorResponsavelKeyDown(key); });
    connect(btnSetorResponsavel, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::btnSetorResponsavelClick));
    m_saidas.insert(edtMotivoBloqueio, [this] { edtMotivoBloqueioExit(); });
    m_teclas.insert(edtMotivoBloqueio, [this](int key) { edtMotivoBloqueioKeyDown(key); });
    connect(btnMotivoBloqueio, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::btnMotivoBloqueioClick));

    // Its SQL is not set while the tab is built; B_LocalizarClick opens it only once it has SQL.
    Qr_Bloqueio_Lote_Entrada = new platform::Query(this);
    Qr_Bloqueio_Lote_Entrada->setObjectName(QStringLiteral("Qr_Bloqueio_Lote_Entrada"));
    std::tie(Grid_DocumentosBloqueados, Spb_DetalhesDocumentosBloqueio) =
        gradeComDetalhe(aba, Qr_Bloqueio_Lote_Entrada, "Grid_DocumentosBloqueados",
                        "Spb_DetalhesDocumentosBloqueio", TbS_DocumentosBloqueados);
    // Here quantity and weight are per-document totals of labels, so the footers add them up
    // (Summary::Sum).
    Grid_DocumentosBloqueados->setColumns(
        {coluna("SELECIONADO", ""), colunaOculta("ID_BLOQUEIO_LOTE_ENTRADA", false),
         coluna("CODIGO_SETOR", "Setor"), coluna("DESCRICAO_SETOR", "Descrição Setor"),
         coluna("CODIGO_MOTIVO_BLOQUEIO", "Motivo"), coluna("DESCRICAO_MOTIVO", "Descrição Motivo"),
         coluna("NUMERO_DOCUMENTO", "Documento"),
         colunaQuantidade("QTDE_ETIQUETAS", "Quantidade Etiquetas", platform::ResultGrid::Summary::Sum),
         colunaPeso("PESO_ETIQUETAS", "Peso Etiquetas"), coluna("DATA_BLOQUEIO", "Data"),
         coluna("USUARIO_BLOQUEIO", "Usuário"), colunaMemo("OBSERVACAO", "Observação", QSize(300, 190))});
    Grid_DocumentosBloqueados->setCheckField(QStringLiteral("SELECIONADO"));
    Grid_DocumentosBloqueados->setContextMenu(PopupMenuGrid);
    // Check changes recompute this tab's totals, index 1.
    connect(Grid_DocumentosBloqueados, &platform::ResultGrid::checkChanged, this,
            [this](int) { platform::runGuarded([this] { TotalizaSelecao(1); }); });
    std::tie(SpeedButton3, SpeedButton2, SpeedButton1, SpeedButton4, Lbl_QtdeDocumentoSelecionado,
             Lbl_PesoDocumentoSelecionado) =
        barraSelecao(aba,
                     {"SpeedButton3", "SpeedButton2", "SpeedButton1", "SpeedButton4",
                      "Lbl_QtdeDocumentoSelecionado", "Lbl_PesoDocumentoSelecionado"},
                     QStringLiteral("Quantidade Etiquetas Selecionadas"), TbS_DocumentosBloqueados);
    connect(SpeedButton3, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton3Click));
    connect(SpeedButton2, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton2Click));
    connect(SpeedButton1, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton1Click));
    connect(SpeedButton4, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton4Click));
}

// Builds the returns tab, which FormShow makes visible only when the company's parameter enables
// returns blocking.
void TF_BloqueioProducao::MontaAbaDevolucoes()
{
    auto* aba = new QVBoxLayout(TbS_Devolucoes);
    aba->setContentsMargins(2, 2, 2, 2);
    auto* painel = new QWidget(TbS_Devolucoes);
    auto* g = new QGridLayout(painel);
    g->setContentsMargins(2, 2, 2, 2);
    RdG_SituacaoDevolucao = new platform::RadioGroup(
        QStringLiteral("Situação"),
        {QStringLiteral("Pendente de Análise"), QStringLiteral("Analisado"), QStringLiteral("Todos")}, 3,
        painel);
    RdG_SituacaoDevolucao->setObjectName(QStringLiteral("RdG_SituacaoDevolucao"));
    RdG_SituacaoDevolucao->setItemIndex(0);
    g->addWidget(RdG_SituacaoDevolucao, 0, 0, 1, 2);
    // The period sits on row 1 under the situation group. The order and B.O. fields sit on rows 0
    // and 1 of columns 2 and 3, and the document filter on row 2.
    std::tie(Label10, CkB_Periodo, Edt_PeriodoInicio, Edt_PeriodoFinal) =
        linhaPeriodo(g, 1, QStringLiteral("Período"),
                     {"Label10", "CkB_Periodo", "Edt_PeriodoInicio", "Edt_PeriodoFinal"}, painel);
    Edt_Pedido = campoCodigo(QStringLiteral("Edt_Pedido"), painel);
    SpB_PedidoDevolucao = botaoPesquisa(QStringLiteral("SpB_PedidoDevolucao"), painel);
    Lbl_DescricaoPedido =
        legendaCodigo(QStringLiteral("Lbl_DescricaoPedido"), QStringLiteral("<Todos>"), painel);
    linhaCodigo(g, 0, 2, QStringLiteral("Pedido"), Edt_Pedido, SpB_PedidoDevolucao, Lbl_DescricaoPedido);
    Edt_BO = campoCodigo(QStringLiteral("Edt_BO"), painel);
    SpB_BODevolucao = botaoPesquisa(QStringLiteral("SpB_BODevolucao"), painel);
    Lbl_DescricaoBO = legendaCodigo(QStringLiteral("Lbl_DescricaoBO"), QStringLiteral("<Todos>"), painel);
    linhaCodigo(g, 1, 2, QStringLiteral("B.O."), Edt_BO, SpB_BODevolucao, Lbl_DescricaoBO);
    std::tie(Label16, CkB_DocumentoDevolucao, ComboOperadorDevolucao, Edt_DocumentoDevolucao) =
        linhaDocumento(
            g, 2, {"Label16", "CkB_DocumentoDevolucao", "ComboOperadorDevolucao", "Edt_DocumentoDevolucao"},
            painel);
    connect(Edt_DocumentoDevolucao, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Typed text is kept in capitals.
        const int cursor = Edt_DocumentoDevolucao->cursorPosition();
        // setText does not emit textEdited, so this handler does not call itself again. setText
        // does move the cursor to the end, which is why the position is saved and restored.
        // Example: typing "x" between "A" and "B" of "AB" gives "AXB" with the cursor after the X.
        Edt_DocumentoDevolucao->setText(t.toUpper());
        Edt_DocumentoDevolucao->setCursorPosition(cursor);
    });
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    aba->addWidget(painel);

    Qr_Bloqueio_Devolucao = new platform::Query(this);
    Qr_Bloqueio_Devolucao->setObjectName(QStringLiteral("Qr_Bloqueio_Devolucao"));
    std::tie(Grid_Devolucao, Spb_DetalhesDevolucaoBloqueio) = gradeComDetalhe(
        aba, Qr_Bloqueio_Devolucao, "Grid_Devolucao", "Spb_DetalhesDevolucaoBloqueio", TbS_Devolucoes);
    // The returns grid adds client, invoice and order columns. As in the other grids,
    // ID_BLOQUEIO_LOTE_ENTRADA stays hidden and out of the column chooser.
    Grid_Devolucao->setColumns(
        {coluna("SELECIONADO", ""),
         coluna("CODIGO_SETOR", "Setor"),
         coluna("DESCRICAO_SETOR", "Descrição Setor"),
         coluna("CODIGO_MOTIVO_BLOQUEIO", "Motivo"),
         coluna("DESCRICAO_MOTIVO", "Descrição Motivo"),
         coluna("ID_BOLETIM_OCORRENCIA_DEV", "Boletim Ocorrência"),
         coluna("NUMERO_DOCUMENTO", "Documento"),
         coluna("SITUACAO_DESCRICAO", "Situação"),
         coluna("RESULTADO", "Resultado"),
         coluna("CODIGO_CLIENTE", "Cliente"),
         coluna("RAZAO_CLIENTE", "Razão Social"),
         colunaQuantidade("QTDE_ETIQUETAS", "Quantidade Etiquetas", platform::ResultGrid::Summary::Sum),
         colunaPeso("PESO_ETIQUETAS", "Peso Etiquetas"),
         coluna("DATA_BLOQUEIO", "Data"),
         coluna("USUARIO_BLOQUEIO", "Usuário"),
         colunaMemo("OBSERVACAO", "Observação", QSize(325, 225)),
         coluna("NOTA_ENTRADA", "Nota Devolução"),
         coluna("ESPECIE", "Espécie"),
         coluna("SERIE", "Série"),
         coluna("SEQUENCIAL_PEDIDO", "Pedido"),
         colunaOculta("ID_BLOQUEIO_LOTE_ENTRADA", false)});
    Grid_Devolucao->setCheckField(QStringLiteral("SELECIONADO"));
    Grid_Devolucao->setContextMenu(PopupMenuGrid);
    // Index 2 totals the returns tab.
    connect(Grid_Devolucao, &platform::ResultGrid::checkChanged, this,
            [this](int) { platform::runGuarded([this] { TotalizaSelecao(2); }); });
    std::tie(SpeedButton7, SpeedButton8, SpeedButton9, SpeedButton10, Lbl_QtdeDevolucaoSelecionado,
             Lbl_PesoDevolucaoSelecionado) =
        barraSelecao(aba,
                     {"SpeedButton7", "SpeedButton8", "SpeedButton9", "SpeedButton10",
                      "Lbl_QtdeDevolucaoSelecionado", "Lbl_PesoDevolucaoSelecionado"},
                     QStringLiteral("Quantidade Etiquetas Selecionadas"), TbS_Devolucoes);
    connect(SpeedButton7, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton7Click));
    connect(SpeedButton8, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton8Click));
    connect(SpeedButton9, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton9Click));
    connect(SpeedButton10, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton10Click));
}

// ----- screen life ---------------------------------------------------------------------------

void TF_BloqueioProducao::FormCreate()
{
    TF_Single_Form5::FormCreate();
    // No search has run yet, so neither block nor release is offered; the release button copies
    // the block button's state.
    B_Bloquear->setEnabled(false);
    B_Desbloquear->setEnabled(B_Bloquear->isEnabled());
}

void TF_BloqueioProducao::FormShow()
{
    // Reads the returns-blocking parameter of the current company each time the screen is shown.
    // Only the value 1 shows the returns tab, and the search passes the value on as
    // ATIVA_BLOQUEIO_DEVOLUCAO.
    V_AtivaBloqueioDevolucao = LeAtivaBloqueioDevolucao(EmpresaAtual());
    PgC_ControleQualidade->setTabVisible(PgC_ControleQualidade->indexOf(TbS_Devolucoes),
                                         V_AtivaBloqueioDevolucao == 1);
    // No search started from an exit rule is running when the screen opens; edtEtiquetaExit tests
    // this flag before it starts one.
    vExecutandoOnExit = false;
    // Resets the more-filters link to "Mostar Mais" and hides its panel, so each showing starts
    // with the short filter set.
    lblMostrarMenosMais->setText(QStringLiteral("Mostar Mais"));
    pnlFiltros2->hide();
    // Closed and opened again so the list of lines is read anew on each showing; the after-scroll
    // on its first row sets empresaCorrente.
    Q_Linha->close();
    Q_Linha->open();
    {
        // The signal is blocked so that switching back to the labels tab does not run
        // PgC_ControleQualidadeChange and its search.
        const QSignalBlocker bloqueio(PgC_ControleQualidade);
        PgC_ControleQualidade->setCurrentWidget(TbS_Etiquetas);
    }
    // Recolours the date and text filters to match their enabled state.
    PintaDatas();
    // The detail buttons follow whether their queries still hold rows from an earlier showing; the
    // returns button always starts off.
    Spb_DetalhesBloqueio->setEnabled(Q_LoteEntrada->active() && !Q_LoteEntrada->isEmpty());
    Spb_DetalhesDocumentosBloqueio->setEnabled(Qr_Bloqueio_Lote_Entrada->active() &&
                                               !Qr_Bloqueio_Lote_Entrada->isEmpty());
    Spb_DetalhesDevolucaoBloqueio->setEnabled(false);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Returns the company's returns-blocking flag. The result is 0 when the company has no parameters
// row, since the query is then empty, and also when the column is null, which coalesce turns into
// 0.
int TF_BloqueioProducao::LeAtivaBloqueioDevolucao(double empresa)
{
    platform::Query q;
    q.setSql({QStringLiteral("select coalesce(ativa_bloqueio_devolucao,0) ativa_bloqueio_devolucao"),
              QStringLiteral("  from kelda_ven.parametros"),
              QStringLiteral(" where codigo_empresa = :CODIGO_EMPRESA")});
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(empresa);
    q.open();
    return q.isEmpty() ? 0 : int(q.asInteger(QStringLiteral("ATIVA_BLOQUEIO_DEVOLUCAO")));
}

void TF_BloqueioProducao::Q_LinhaAfterScroll()
{
    // A recNo below 0 means there is no current row, as with an empty result; empresaCorrente then
    // keeps its previous value.
    if (Q_Linha->recNo() >= 0) empresaCorrente = int(Q_Linha->asInteger(QStringLiteral("CODIGO_EMPRESA")));
}

// Gives disabled filter fields the button colour as background and enabled ones the normal base
// colour. It does not react to state changes by itself, so each caller runs it after changing
// enabled states.
void TF_BloqueioProducao::PintaDatas()
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             edtDataBloqueioIni, edtDataBloqueioFim, edtDataProducaoIni, edtDataProducaoFim, edtDataAbateIni,
             edtDataAbateFim, edtEtiqueta, Edt_DataBloqueioInicio, Edt_DataBloqueioFinal, ComboOperador,
             Edt_Documento, Edt_PeriodoInicio, Edt_PeriodoFinal, ComboOperadorDevolucao,
             Edt_DocumentoDevolucao}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base,
                   w->isEnabled() ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        w->setPalette(p);
    }
}

// ----- search ------------------------------------------------------------------------------------

void TF_BloqueioProducao::B_LocalizarClick()
{
    // All three queries close first, so after the search only the current tab's grid shows
    // results.
    Q_LoteEntrada->close();
    Qr_Bloqueio_Lote_Entrada->close();
    Qr_Bloqueio_Devolucao->close();
    QWidget* aba = PgC_ControleQualidade->currentWidget();
    if (aba == TbS_DocumentosBloqueados) {
        // The other tabs just reopen their query as it stands, and only once it has SQL; no filter
        // of theirs is read here.
        if (!Qr_Bloqueio_Lote_Entrada->sql().isEmpty()) Qr_Bloqueio_Lote_Entrada->open();
        return;
    }
    if (aba == TbS_Devolucoes) {
        if (!Qr_Bloqueio_Devolucao->sql().isEmpty()) Qr_Bloqueio_Devolucao->open();
        return;
    }

    // From here on this is the labels tab. Every section of the label query is first passed as
    // off, then each filter in use turns on its own section and sets its parameters, so no section
    // from an earlier search carries over. `filtro` records whether any counted filter was used.
    platform::Query& q = *Q_LoteEntrada;
    AtivaSecoesSQL(q, SecoesConsultaEtiquetas(), false);
    bool filtro = false;
    // Turns on one named section of the label query.
    auto liga = [&](const char* secao) { AtivaSecoesSQL(q, {QString::fromLatin1(secao)}, true); };

    // 3. Label number
    if (!edtEtiqueta->text().trimmed().isEmpty()) {
        // The exit rule runs before the mandatory checks because it can fill the company, stock
        // location and product from the label, and can empty the field for a pallet. A label that
        // is not found clears the company, so the company warning below follows.
        edtEtiquetaExit();
        // A pallet code leaves the field empty after the exit rule has searched the pallet; an empty
        // label number would only empty the grid again.
        if (!edtEtiqueta->text().isEmpty()) {
            liga("P_ETIQUETA");
            q.paramByName(QStringLiteral("NUMERO_CAIXA")).setText(edtEtiqueta->text());
            filtro = true;
        }
    }
    // 4, 5. Company and stock location are mandatory.
    if (edtEmpresa->value() == 0) {
        // Returns without an abort: the warning and the focus moving to the field are enough.
        Dialogs::current().warning(QStringLiteral("Atenção! Informe o campo Empresa!"));
        edtEmpresa->setFocus();
        return;
    }
    if (edtAlmoxarifado->value() == 0) {
        Dialogs::current().warning(QStringLiteral("Atenção! Informe o campo Almoxarifado!"));
        edtAlmoxarifado->setFocus();
        return;
    }
    // 6. Date ranges; the same three messages serve all three.
    struct Faixa
    {
        QCheckBox* caixa;
        platform::DateEdit* ini;
        platform::DateEdit* fim;
        const char* secao;
        const char* pIni;
        const char* pFim;
    };
    // Each ticked range must have both days, with the first day not after the last. Any failure
    // warns, focuses the offending field if it can take focus, and aborts the search. Example:
    // 10/03 to 05/03 stops with the "maior ou igual" warning, and the focus goes to the last day.
    for (const Faixa& f : {Faixa{ckbDataBloqueio, edtDataBloqueioIni, edtDataBloqueioFim, "P_DATA_BLOQUEIO",
                                 "DATA_BLOQUEIO_INI", "DATA_BLOQUEIO_FIM"},
                           Faixa{ckbDataProducao, edtDataProducaoIni, edtDataProducaoFim, "P_DATA_PRODUCAO",
                                 "DATA_PRODUCAO_INI", "DATA_PRODUCAO_FIM"},
                           Faixa{ckbDataAbate, edtDataAbateIni, edtDataAbateFim, "P_DATA_ABATE",
                                 "DATA_ABATE_INI", "DATA_ABATE_FIM"}}) {
        if (!f.caixa->isChecked()) continue;
        auto foca = [](QWidget* w) {
            if (w->isEnabled() && w->isVisible()) w->setFocus();
        };
        if (!f.ini->date().isValid()) {
            Dialogs::current().warning(QStringLiteral(
                "ATENÇÃO! É necessário informar a Data Bloqueio Inicial. Por favor verifique."));
            foca(f.ini);
            platform::abortSilently();
        }
        if (!f.fim->date().isValid()) {
            Dialogs::current().warning(
                QStringLiteral("ATENÇÃO! É necessário informar a Data Bloqueio Final. Por favor verifique."));
            foca(f.fim);
            platform::abortSilently();
        }
        if (f.ini->date() > f.fim->date()) {
            Dialogs::current().warning(QStringLiteral("ATENÇÃO! A Data Bloqueio Final deverá ser maior ou "
                                                      "igual a Data Bloqueio Inicial. Por favor verifique."));
            foca(f.fim);
            platform::abortSilently();
        }
        // A valid range turns its section on and sets both day parameters.
        liga(f.secao);
        q.paramByName(QString::fromLatin1(f.pIni)).setDate(f.ini->date());
        q.paramByName(QString::fromLatin1(f.pFim)).setDate(f.fim->date());
        filtro = true;
    }
    // 7-11. Code and text filters.
    auto codigo = [&](platform::NumericEdit* campo, const char* secao, const char* parametro) {
        // A code filter counts only when its value is above 0. Company and stock location are
        // counted here too, so when both are positive the no-filter question below does not come
        // up.
        if (campo->value() > 0) {
            liga(secao);
            q.paramByName(QString::fromLatin1(parametro)).setFloat(campo->value());
            filtro = true;
        }
    };
    codigo(edtEmpresa, "P_EMPRESA", "CODIGO_EMPRESA");
    codigo(edtAlmoxarifado, "P_ALMOXARIFADO", "CODIGO_ALMOXARIFADO");
    // With "Listar somente produtos sem linha" ticked, the line code is ignored and section
    // P_SEM_LINHA_PRODUCAO is used instead; the two never apply together.
    if (!ckbxListarSomenteProdSemLinha->isChecked())
        codigo(edtLinhaProd, "P_LINHA_PRODUCAO", "ID_LINHA_PRODUCAO");
    if (ckbxListarSomenteProdSemLinha->isChecked()) liga("P_SEM_LINHA_PRODUCAO");
    codigo(edtCamara, "P_CAMARA", "ID_CAMARA");
    codigo(edtEndereco, "P_ENDERECO", "ID_ENDERECO_ALMOXARIFADO");
    codigo(edtPallet, "P_PALLET", "ID_PALLET");
    codigo(edtOrdemProducao, "P_ORDEM_PRODUCAO", "ID_TABELA_PCP");
    codigo(edtOrdemVenda, "P_ORDEM_VENDA", "ID_ORDEM_VENDA");
    codigo(edtDestino, "P_DESTINO", "ID_DESTINO_ABATE");
    codigo(edtProduto, "P_PRODUTO", "CODIGO_PRODUTO");
    // A text filter counts when its trimmed text is not empty, but the parameter receives the text
    // untrimmed.
    auto texto = [&](QLineEdit* campo, const char* secao, const char* parametro) {
        if (!campo->text().trimmed().isEmpty()) {
            liga(secao);
            q.paramByName(QString::fromLatin1(parametro)).setText(campo->text());
            filtro = true;
        }
    };
    texto(edtRastreabilidade, "P_RASTREABILIDADE", "RASTREABILIDADE");
    texto(edtSIF, "P_SIF", "SIF");
    codigo(edtRecepcao, "P_RECEPCAO", "ID_RECEPCAO_PRODUTO");
    codigo(edtBO, "P_BO", "ID_BOLETIM_OCORRENCIA_DEV");
    // 12. Active labels only.
    if (RdG_SituacaoEtiquetas->itemIndex() == 0) liga("P_ETIQUETAS_ATIVAS");
    // 13. Origin filters, checked against the receiving order when there is one.
    codigo(edtOrdemRecebimento, "P_ORDEM_RECEBIMENTO", "ID_RECEPCAO_ORIGEM");
    // When a receiving order is given, an origin value must appear in RECEPCAO_ITEM_RASTREADO
    // within that order; BuscaDescricao fetches count(1) for the column and value. A count of 0
    // warns and aborts. Example: with order 500 and lot "L7" not in it, the warning reads:
    // Atenção! O Lote Origem "L7" não pertence a Ordem de Recebimento "500"!
    auto pertence = [&](const char* coluna, const QString& valor, const char* abertura,
                        const QString& texto) {
        // With no receiving order there is no check, and the origin filters apply on their own.
        if (edtOrdemRecebimento->value() <= 0) return;
        const QVariant n = BuscaDescricao(QStringLiteral("KELDA_PCP.RECEPCAO_ITEM_RASTREADO"),
                                          QStringLiteral("count(1) qtde"), QString::fromLatin1(coluna), valor,
                                          QStringLiteral("ID_RECEPCAO_PRODUTO = ") +
                                              TextoValor(edtOrdemRecebimento->value()));
        if (n.toLongLong() == 0) {
            Dialogs::current().warning(QString::fromUtf8(abertura) + QStringLiteral(" \"") + texto +
                                       QStringLiteral("\" não pertence a Ordem de Recebimento \"") +
                                       edtOrdemRecebimento->text() + QStringLiteral("\"!"));
            platform::abortSilently();
        }
    };
    // Each origin filter is checked before its section is turned on, so a refused value aborts
    // before its parameter is set.
    if (edtRastreioOrigem->value() > 0) {
        pertence("ID_RECEPCAO_ITEM_RASTREADO", TextoValor(edtRastreioOrigem->value()),
                 "Atenção! O Rastreio Origem", edtRastreioOrigem->text());
        liga("P_ID_RASTREIO_ORIGEM");
        q.paramByName(QStringLiteral("ID_RASTREIO_ORIGEM")).setFloat(edtRastreioOrigem->value());
        filtro = true;
    }
    // The document and lot are text fields, so they count when their text is not empty; the text
    // is not trimmed here.
    if (!edtDocumento->text().isEmpty()) {
        pertence("DOCUMENTO", edtDocumento->text(), "Atenção! O Documento Origem", edtDocumento->text());
        liga("P_DOCUMENTO_ORIGEM");
        q.paramByName(QStringLiteral("DOCUMENTO_ORIGEM")).setText(edtDocumento->text());
        filtro = true;
    }
    if (!edtLoteOrigem->text().isEmpty()) {
        pertence("LOTE", edtLoteOrigem->text(), "Atenção! O Lote Origem", edtLoteOrigem->text());
        liga("P_LOTE_ORIGEM");
        q.paramByName(QStringLiteral("LOTE_ORIGEM")).setText(edtLoteOrigem->text());
        filtro = true;
    }
    // The SIF of origin is tested by its numeric value but passed to the query as the field's
    // text.
    if (edtSIFOrigem->value() > 0) {
        pertence("SIF", TextoValor(edtSIFOrigem->value()), "Atenção! O SIF Origem", edtSIFOrigem->text());
        liga("P_SIF_ORIGEM");
        q.paramByName(QStringLiteral("SIF_ORIGEM")).setText(edtSIFOrigem->text());
        filtro = true;
    }
    // 14. No counted filter: the operator decides.
    if (!filtro && !Dialogs::current().confirm(
                       QStringLiteral("ATENÇÃO! Não foi utilizado nenhum filtro de consulta, isto poderá "
                                      "deixar a consulta lenta. Deseja prosseguir?")))
        platform::abortSilently();
    // 15, 16.
    q.paramByName(QStringLiteral("BLOQUEADO")).setFloat(RdG_Situacao->itemIndex());
    q.paramByName(QStringLiteral("selecionar")).setInteger(0);
    // The returns-blocking flag read in FormShow also goes into the label query.
    q.paramByName(QStringLiteral("ATIVA_BLOQUEIO_DEVOLUCAO")).setInteger(V_AtivaBloqueioDevolucao);
    // Opening the query fires Q_LoteEntradaAfterOpen, which switches the buttons and recomputes
    // the totals.
    q.open();
}

// Reruns the labels search when both mandatory fields are filled. The query closes in every case,
// so a situation change with a field missing empties the grid instead of leaving rows that no
// longer match.
void TF_BloqueioProducao::RefazPesquisaEtiquetas()
{
    Q_LoteEntrada->close();
    if (edtEmpresa->value() != 0 && edtAlmoxarifado->value() != 0) B_LocalizarClick();
}

void TF_BloqueioProducao::RdG_SituacaoClick()
{
    RefazPesquisaEtiquetas();
}

void TF_BloqueioProducao::RdG_SituacaoEtiquetasClick()
{
    RefazPesquisaEtiquetas();
}

// On the labels tab, all four buttons end up off and the search runs again; its after-open turns
// them back on as the rows allow. On the other tabs, the label buttons go off and the tab's query
// reopens when a company is given.
void TF_BloqueioProducao::PgC_ControleQualidadeChange()
{
    B_Bloquear->setEnabled(false);
    if (PgC_ControleQualidade->currentWidget() == TbS_Etiquetas) {
        B_Desbloquear->setEnabled(B_Bloquear->isEnabled());
        B_ConsultaEtiqueta->setEnabled(B_Bloquear->isEnabled());
        Spb_DetalhesBloqueio->setEnabled(B_Bloquear->isEnabled());
        RefazPesquisaEtiquetas();
        return;
    }
    // Leaving the labels tab turns off its detail and inquiry buttons; block and release were
    // already switched off above.
    Spb_DetalhesBloqueio->setEnabled(false);
    B_ConsultaEtiqueta->setEnabled(false);
    // Without a company, the other tab's query is left as it was.
    if (edtEmpresa->value() != 0) B_LocalizarClick();
}

// The first row's SITUACAO_BLOQUEIO decides: 0 offers block, and 1 offers release and the block
// details. With no rows the situation is -1, and every one of the four buttons goes off.
void TF_BloqueioProducao::Q_LoteEntradaAfterOpen()
{
    const bool linhas = !Q_LoteEntrada->isEmpty();
    const int situacao = linhas ? int(Q_LoteEntrada->asInteger(QStringLiteral("SITUACAO_BLOQUEIO"))) : -1;
    B_ConsultaEtiqueta->setEnabled(linhas);
    B_Bloquear->setEnabled(linhas && situacao == 0);
    B_Desbloquear->setEnabled(situacao == 1);
    Spb_DetalhesBloqueio->setEnabled(situacao == 1);
    // The totals follow the newly opened rows.
    TotalizaSelecao(0);
}

void TF_BloqueioProducao::Q_LoteEntradaAfterScroll()
{
    const bool linhas = !Q_LoteEntrada->isEmpty();
    // The situation is read only when there is a current row; otherwise it is -1, which matches
    // neither state.
    const int situacao = linhas && Q_LoteEntrada->recNo() >= 0
                             ? int(Q_LoteEntrada->asInteger(QStringLiteral("SITUACAO_BLOQUEIO")))
                             : -1;
    if (RdG_Situacao->itemIndex() == 2) {
        B_Bloquear->setEnabled(true);
        B_Desbloquear->setEnabled(true);
    } else {
        B_Bloquear->setEnabled(linhas && situacao == 0);
        B_Desbloquear->setEnabled(linhas && situacao == 1);
    }
    // The detail button needs a blocked row, whatever situation filter is chosen.
    Spb_DetalhesBloqueio->setEnabled(situacao == 1);
}

void TF_BloqueioProducao::Q_LoteEntradaAfterClose()
{
    B_ConsultaEtiqueta->setEnabled(false);
    B_Bloquear->setEnabled(false);
    B_Desbloquear->setEnabled(false);
    Spb_DetalhesBloqueio->setEnabled(false);
    // Closing empties the grid, so its selected totals go back to zero.
    MostraTotais(Lbl_QtdeSelecionado, Lbl_PesoSelecionado, 0, 0);
}

void TF_BloqueioProducao::B_LimparFiltroClick()
{
    LimpaFiltros();
}

// Clears the labels tab's situation, code and text filters, unticks the date, label and document
// ranges, and resets the documents and returns filters. The company field is left as it is, and
// all three queries close at the end.
void TF_BloqueioProducao::LimpaFiltros()
{
    RdG_Situacao->setItemIndex(0);
    for (platform::NumericEdit* e : {edtAlmoxarifado, edtLinhaProd, edtProduto, edtOrdemProducao, edtCamara,
                                     edtEndereco, edtPallet, edtOrdemVenda, edtRecepcao, edtBO, edtDestino})
        e->setValue(0);
    edtRastreabilidade->clear();
    edtSIF->clear();
    for (QLabel* l : {lblAlmoxarifado, txtProduto, txtEndereco, txtBO, txtDestino})
        l->setText(QStringLiteral("<Todos>"));
    for (QLabel* l : {lblLinhaProd, txtOrdemProducao, txtCamara, txtPallet, txtOrdemVenda, txtRecepcao})
        l->setText(QStringLiteral("<Todas>"));
    RdG_SituacaoEtiquetas->setItemIndex(0);
    // setChecked does not emit clicked, so the handler is called by hand to enable the line field
    // again.
    if (ckbxListarSomenteProdSemLinha->isChecked()) {
        ckbxListarSomenteProdSemLinha->setChecked(false);
        ckbxListarSomenteProdSemLinhaClick();
    }
    // Same pattern: untick through setChecked, then call the handler to clear and disable the
    // dates.
    for (QCheckBox* c : {ckbDataBloqueio, ckbDataProducao, ckbDataAbate}) {
        if (c->isChecked()) {
            c->setChecked(false);
            ckbDataClick(c);
        }
    }
    if (ckbEtiqueta->isChecked()) {
        ckbEtiqueta->setChecked(false);
        ckbEtiquetaClick();
    }
    // These boxes are unticked through click(), which toggles them and emits clicked, so whatever
    // is connected to them runs as on a real click.
    for (QCheckBox* c : {CkB_DataBloqueio, CkB_Documentos})
        if (c->isChecked()) c->click();
    // Cleared, then its exit rule is called directly, since clearing a field does not run the
    // rule.
    edtSetorResponsavel->clear();
    edtSetorResponsavelExit();
    edtMotivoBloqueio->clear();
    edtMotivoBloqueioExit();
    RdG_SituacaoDevolucao->setItemIndex(0);
    for (QCheckBox* c : {CkB_Periodo, CkB_DocumentoDevolucao})
        if (c->isChecked()) c->click();
    // The order and B.O. of the returns tab follow the same clear-then-exit pattern.
    Edt_Pedido->clear();
    Edt_PedidoExit();
    Edt_BO->clear();
    Edt_BOExit();
    Q_LoteEntrada->close();
    Qr_Bloqueio_Lote_Entrada->close();
    Qr_Bloqueio_Devolucao->close();
}

// ----- filter panel rules ------------------------------------------------------------------------

void TF_BloqueioProducao::ckbxListarSomenteProdSemLinhaClick()
{
    // Products without a line and a line code exclude each other. Ticking the box disables the
    // line field and empties it back to "<Todas>"; unticking only enables the field again.
    const bool semLinha = ckbxListarSomenteProdSemLinha->isChecked();
    edtLinhaProd->setEnabled(!semLinha);
    btnLinhaProd->setEnabled(!semLinha);
    lblLinhaProd->setEnabled(!semLinha);
    if (semLinha) {
        edtLinhaProd->setValue(0);
        lblLinhaProd->setText(QStringLiteral("<Todas>"));
    }
}

// Switches a date range on or off from its check box. The box's name without its "ckb" prefix
// gives the suffix, so "ckbDataProducao" leads to edtDataProducaoIni and edtDataProducaoFim. If
// those partners are not found, the range is left alone once the query has closed.
void TF_BloqueioProducao::ckbDataClick(QCheckBox* sender)
{
    // The results no longer match the filters, so the grid is emptied first.
    Q_LoteEntrada->close();
    const QString sufixo = sender->objectName().mid(3);
    auto* ini = findChild<platform::DateEdit*>(QStringLiteral("edt") + sufixo + QStringLiteral("Ini"));
    auto* fim = findChild<platform::DateEdit*>(QStringLiteral("edt") + sufixo + QStringLiteral("Fim"));
    if (!ini || !fim) return;
    // Both days are emptied on tick and untick alike, so a range that is switched on always starts
    // fresh.
    ini->clearDate();
    fim->clearDate();
    if (sender->isChecked()) {
        ini->setEnabled(true);
        fim->setEnabled(true);
        // A date range and the label number exclude each other, so ticking a range unticks the
        // label filter.
        if (ckbEtiqueta->isChecked()) {
            ckbEtiqueta->setChecked(false);
            ckbEtiquetaClick();
        }
        // The focus moves to the first day only when that field is visible, so a range in a hidden
        // panel or tab is not focused.
        if (ini->isVisible()) ini->setFocus();
        // Block and production dates start at the server's day; slaughter dates stay empty.
        QDate hoje;
        // Every ticked block or production range with an empty day gets the server's date, read at
        // most once per click. The sender's days were just emptied, so a newly ticked block or
        // production range starts at today on both ends. The slaughter range is not in this list
        // and stays empty.
        for (auto [caixa, a, b] : {std::tuple{ckbDataBloqueio, edtDataBloqueioIni, edtDataBloqueioFim},
                                   std::tuple{ckbDataProducao, edtDataProducaoIni, edtDataProducaoFim}}) {
            if (!caixa->isChecked()) continue;
            for (platform::DateEdit* d : {a, b}) {
                if (d->isEmptyDate()) {
                    // The server's date is fetched only when a day actually needs it.
                    if (!hoje.isValid()) hoje = DataHoraServidor().date();
                    d->setDate(hoje);
                }
            }
        }
    } else {
        ini->setEnabled(false);
        fim->setEnabled(false);
    }
    // Recolours the fields after the enabled states have changed.
    PintaDatas();
}

// A click on a range's caption toggles its box, found by swapping the "lbl" prefix for "ckb"
// ("lblDataAbate" becomes "ckbDataAbate"). It then runs the same handler as a click on the box.
void TF_BloqueioProducao::lblDataClick(QWidget* sender)
{
    if (auto* caixa = findChild<QCheckBox*>(QStringLiteral("ckb") + sender->objectName().mid(3))) {
        caixa->setChecked(!caixa->isChecked());
        ckbDataClick(caixa);
    }
}

// Ticking unticks every date range, then clears and enables the label field; unticking clears and
// disables it. In both cases the focus stays on the check box, not the field.
void TF_BloqueioProducao::ckbEtiquetaClick()
{
    if (ckbEtiqueta->isChecked()) {
        for (QCheckBox* c : {ckbDataBloqueio, ckbDataProducao, ckbDataAbate}) {
            if (c->isChecked()) {
                c->setChecked(false);
                ckbDataClick(c);
            }
        }
        edtEtiqueta->clear();
        edtEtiqueta->setEnabled(true);
        ckbEtiqueta->setFocus();
    } else {
        edtEtiqueta->clear();
        edtEtiqueta->setEnabled(false);
    }
    PintaDatas();
}

// Looks up a label that is neither cancelled nor shipped, or a pallet when the text starts with
// "P". From the result it fills the company, stock location and product, running each field's exit
// rule after it. When nothing is found, it warns and empties the label, company, stock location
// and product. While vExecutandoOnExit is false it also runs the search; the flag is held true
// around that call so the search's own call back into this rule does not start another one.
void TF_BloqueioProducao::edtEtiquetaExit()
{
    // An empty field has nothing to look up and leaves every other filter untouched.
    if (edtEtiqueta->text().isEmpty()) return;
    // Resets the flag on every way out of the rule once it has been built, including an exception
    // from the query or from the exit rules.
    struct Guarda
    {
        bool& flag;
        ~Guarda() { flag = false; }
    };
    const QString texto = edtEtiqueta->text().trimmed();
    // A leading "P" marks a pallet: "P1234" searches ID_PALLET 1234, while "1234" searches
    // NUMERO_CAIXA as text. The test is case-sensitive, so "p1234" is read as a label number.
    const bool pallet = texto.startsWith(QLatin1Char('P'));
    const QString numero = pallet ? texto.mid(1) : texto;
    platform::Query q;
    q.setSql(
        {QStringLiteral(
             "SELECT AL.CODIGO_EMPRESA, LE.CODIGO_ALMOXARIFADO, LE.SEQUENCIAL_PRODUTO, PR.CODIGO_PRODUTO"),
         QStringLiteral("  FROM KELDA_PCP.LOTE_ENTRADA LE"),
         QStringLiteral(
             "  JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = LE.CODIGO_ALMOXARIFADO"),
         QStringLiteral("  JOIN KELDA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"),
         QStringLiteral(" WHERE LE.CANCELADO = 0 AND LE.EXPEDIDO = 0"),
         pallet ? QStringLiteral("   AND LE.ID_PALLET = :NUMERO")
                : QStringLiteral("   AND LE.NUMERO_CAIXA = :NUMERO")});
    // An id that is not a whole number, such as "PX1", binds null, so the lookup ends in the
    // not-found warning below.
    if (pallet) {
        bool ok = false;
        const qlonglong n = numero.toLongLong(&ok);
        if (ok)
            q.paramByName(QStringLiteral("NUMERO")).setInteger(n);
        else
            q.paramByName(QStringLiteral("NUMERO")).setNull(); // not a pallet number: finds nothing
    } else {
        q.paramByName(QStringLiteral("NUMERO")).setText(numero);
    }
    Guarda fim{vExecutandoOnExit};
    q.open();
    if (q.isEmpty()) {
        Dialogs::current().warning(QStringLiteral("ATENÇÃO! Etiqueta não localizada. Por favor verifique."));
        edtEtiqueta->clear();
        edtEmpresa->clear();
        edtEmpresaExit();
        edtAlmoxarifado->clear();
        edtAlmoxarifadoExit();
        edtProduto->clear();
        edtExit(edtProduto);
        return;
    }
    // The found row's company, stock location and product go into their fields, and each field's
    // exit rule runs as if the operator had left it.
    edtEmpresa->setValue(q.asFloat(QStringLiteral("CODIGO_EMPRESA")));
    edtEmpresaExit();
    edtAlmoxarifado->setValue(q.asFloat(QStringLiteral("CODIGO_ALMOXARIFADO")));
    edtAlmoxarifadoExit();
    edtProduto->setValue(q.asFloat(QStringLiteral("CODIGO_PRODUTO")));
    edtExit(edtProduto);
    // For a pallet, the id moves into the pallet filter and the label field is emptied;
    // B_LocalizarClick relies on that empty field to skip the label section.
    if (pallet) {
        edtPallet->setText(numero);
        edtExit(edtPallet);
        edtEtiqueta->clear();
    }
    // Only one search started from this rule runs at a time, because the flag is true while it
    // does.
    if (!vExecutandoOnExit) {
        vExecutandoOnExit = true;
        try {
            // catch(...) also catches the silent abort from the search's own checks, so a refused
            // search does not cancel the field's exit.
            B_LocalizarClick();
        } catch (...) {
            // A failing search started from here is not shown.
            vExecutandoOnExit = false;
        }
        // The pallet filter served only this search, so it is emptied afterwards and the next
        // search is not limited to the pallet.
        if (pallet) {
            edtPallet->setValue(0);
            txtPallet->setText(QStringLiteral("<Todas>"));
        }
    }
}

void TF_BloqueioProducao::lblMostrarMenosMaisClick()
{
    // Toggles by the link's text: any text other than "Mostar Menos" shows the panel at a fixed
    // 168 pixels and changes the text to "Mostar Menos", and that text hides the panel again.
    if (lblMostrarMenosMais->text() != QStringLiteral("Mostar Menos")) {
        pnlFiltros2->setFixedHeight(168);
        pnlFiltros2->show();
        lblMostrarMenosMais->setText(QStringLiteral("Mostar Menos"));
    } else {
        pnlFiltros2->hide();
        lblMostrarMenosMais->setText(QStringLiteral("Mostar Mais"));
    }
}

void TF_BloqueioProducao::lblMostrarRastreioOrigemClick()
{
    // Same toggle for the origin panel, shown at a fixed 121 pixels while the link reads "Ocultar
    // Rastreio Origem".
    if (lblMostrarRastreioOrigem->text() != QStringLiteral("Ocultar Rastreio Origem")) {
        pnlFiltrosRastreioOrigem->setFixedHeight(121);
        pnlFiltrosRastreioOrigem->show();
        lblMostrarRastreioOrigem->setText(QStringLiteral("Ocultar Rastreio Origem"));
    } else {
        pnlFiltrosRastreioOrigem->hide();
        lblMostrarRastreioOrigem->setText(QStringLiteral("Mostrar Rastreio Origem"));
    }
}

// ----- events ------------------------------------------------------------------------------------

void TF_BloqueioProducao::SaidaDoCampo(QWidget* campo, const std::function<void()>& regra)
{
    // Runs a field's exit rule. A silent abort means the value was refused, so the focus is given
    // back on the next pass of the event loop: the focus change that sent the FocusOut is still
    // under way and would take it away again. Other exceptions go to the application's handler,
    // and the focus moves on.
    try {
        regra();
    } catch (const platform::SilentAbort&) {
        // A cancelled exit keeps the operator in the field.
        QTimer::singleShot(0, campo, [campo] { campo->setFocus(); });
    } catch (const std::exception& e) {
        platform::applicationExceptionHandler()(e);
    }
}

// Sends a focus-out to the watched widget's m_saidas rule and an F3 key press to its m_teclas
// rule. All other events, and widgets without a rule, go to the base screen's filter.
bool TF_BloqueioProducao::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto it = m_saidas.constFind(watched);
        // Losing the focus to a popup, such as a combo's list or a context menu, or to another
        // window is not leaving the field, so the exit rule waits for a real move.
        if (it != m_saidas.cend() && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason) {
            // The rule is copied before it runs, so the call does not depend on the map entry
            // staying in place while the rule works.
            auto regra = it.value();
            SaidaDoCampo(static_cast<QWidget*>(watched), regra);
        }
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        auto it = m_teclas.constFind(watched);
        if (it != m_teclas.cend()) {
            auto regra = it.value();
            platform::runGuarded([&] { regra(Qt::Key_F3); });
            // Once a rule exists, F3 is consumed, so the field does not also receive the key.
            return true;
        }
    }
    // A FocusOut also reaches the base filter after its rule has run, so the base screen still
    // handles it.
    return TF_Single_Form5::eventFilter(watched, event);
}

void TF_BloqueioProducao::B_ConsultaEtiquetaClick()
{
    // The label inquiry comes with its own screen.
}

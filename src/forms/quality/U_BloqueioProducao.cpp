#include <forms/quality/U_BloqueioProducao.h>

#include "ui_U_BloqueioProducao.h"
#include <forms/quality/U_ConsultaEtiquetasSQL.h>

#include <data/U_Rotinas.h>
#include <data/U_SecoesSQL.h>
#include <platform/core/SilentAbort.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>

#include <array>

using platform::Dialogs;

TF_BloqueioProducao* F_BloqueioProducao = nullptr;

namespace {

using Coluna = platform::ResultGrid::Column;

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
    Coluna c = coluna(campo, campo);
    c.visible = false;
    c.customizable = escolhida;
    return c;
}

// Quantities and weights with their totals under the grid.
Coluna colunaQuantidade(const char* campo, const char* titulo, platform::ResultGrid::Summary total)
{
    Coluna c = coluna(campo, titulo);
    c.footer = total;
    c.footerMask = QStringLiteral(",0");
    return c;
}

Coluna colunaPeso(const char* campo, const char* titulo)
{
    Coluna c = coluna(campo, titulo);
    c.footer = platform::ResultGrid::Summary::Sum;
    c.footerMask = QStringLiteral(",0.000");
    c.mask = QStringLiteral(",0.000");
    return c;
}

Coluna colunaMemo(const char* campo, const char* titulo, QSize popup)
{
    Coluna c = coluna(campo, titulo);
    c.memoPopup = popup;
    return c;
}

} // namespace

// The layout lives in U_BloqueioProducao.ui; the code adds what a form file cannot say (the base
// screen's toolbar, the style's icons, the queries and the grid columns) and then the behaviour.
TF_BloqueioProducao::TF_BloqueioProducao(QWidget* owner)
    : TF_Single_Form5(owner), ui(std::make_unique<Ui::TF_BloqueioProducao>())
{
    setObjectName(QStringLiteral("F_BloqueioProducao"));
    setWindowTitle(QStringLiteral("Controle de Qualidade"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1280, 860);
    MontaBarraFerramentas();

    auto* tela = new QWidget(Corpo);
    ui->setupUi(tela);
    CorpoLayout->addWidget(tela, 1);
    pnlFiltroPrincipal = ui->pnlFiltroPrincipal;
    edtEmpresa = ui->edtEmpresa;
    btnEmpresa = ui->btnEmpresa;
    lblEmpresa = ui->lblEmpresa;
    PgC_ControleQualidade = ui->PgC_ControleQualidade;
    TbS_Etiquetas = ui->TbS_Etiquetas;
    TbS_DocumentosBloqueados = ui->TbS_DocumentosBloqueados;
    TbS_Devolucoes = ui->TbS_Devolucoes;
    Panel4 = ui->Panel4;
    RdG_Situacao = ui->RdG_Situacao;
    edtAlmoxarifado = ui->edtAlmoxarifado;
    btnAlmoxarifado = ui->btnAlmoxarifado;
    lblAlmoxarifado = ui->lblAlmoxarifado;
    edtLinhaProd = ui->edtLinhaProd;
    btnLinhaProd = ui->btnLinhaProd;
    lblLinhaProd = ui->lblLinhaProd;
    edtProduto = ui->edtProduto;
    btnProduto = ui->btnProduto;
    txtProduto = ui->txtProduto;
    edtOrdemProducao = ui->edtOrdemProducao;
    btnOrdemProducao = ui->btnOrdemProducao;
    txtOrdemProducao = ui->txtOrdemProducao;
    ckbxListarSomenteProdSemLinha = ui->ckbxListarSomenteProdSemLinha;
    RdG_SituacaoEtiquetas = ui->RdG_SituacaoEtiquetas;
    lblDataBloqueio = ui->lblDataBloqueio;
    ckbDataBloqueio = ui->ckbDataBloqueio;
    edtDataBloqueioIni = ui->edtDataBloqueioIni;
    edtDataBloqueioFim = ui->edtDataBloqueioFim;
    pnlFiltros = ui->pnlFiltros;
    lblDataProducao = ui->lblDataProducao;
    ckbDataProducao = ui->ckbDataProducao;
    edtDataProducaoIni = ui->edtDataProducaoIni;
    edtDataProducaoFim = ui->edtDataProducaoFim;
    lblDataAbate = ui->lblDataAbate;
    ckbDataAbate = ui->ckbDataAbate;
    edtDataAbateIni = ui->edtDataAbateIni;
    edtDataAbateFim = ui->edtDataAbateFim;
    ckbEtiqueta = ui->ckbEtiqueta;
    edtEtiqueta = ui->edtEtiqueta;
    lblMostrarMenosMais = ui->lblMostrarMenosMais;
    lblMostrarRastreioOrigem = ui->lblMostrarRastreioOrigem;
    pnlFiltros2 = ui->pnlFiltros2;
    edtCamara = ui->edtCamara;
    btnCamara = ui->btnCamara;
    txtCamara = ui->txtCamara;
    edtEndereco = ui->edtEndereco;
    btnEndereco = ui->btnEndereco;
    txtEndereco = ui->txtEndereco;
    edtPallet = ui->edtPallet;
    btnPallet = ui->btnPallet;
    txtPallet = ui->txtPallet;
    edtOrdemVenda = ui->edtOrdemVenda;
    btnOrdemVenda = ui->btnOrdemVenda;
    txtOrdemVenda = ui->txtOrdemVenda;
    edtRecepcao = ui->edtRecepcao;
    btnRecepcao = ui->btnRecepcao;
    txtRecepcao = ui->txtRecepcao;
    edtBO = ui->edtBO;
    btnBO = ui->btnBO;
    txtBO = ui->txtBO;
    edtDestino = ui->edtDestino;
    btnDestino = ui->btnDestino;
    txtDestino = ui->txtDestino;
    edtRastreabilidade = ui->edtRastreabilidade;
    edtSIF = ui->edtSIF;
    pnlFiltrosRastreioOrigem = ui->pnlFiltrosRastreioOrigem;
    edtOrdemRecebimento = ui->edtOrdemRecebimento;
    btnOrdemRecebimento = ui->btnOrdemRecebimento;
    txtOrdemRecebimento = ui->txtOrdemRecebimento;
    edtRastreioOrigem = ui->edtRastreioOrigem;
    btnRastreioOrigem = ui->btnRastreioOrigem;
    txtRastreioOrigem = ui->txtRastreioOrigem;
    edtDocumento = ui->edtDocumento;
    btnDocumento = ui->btnDocumento;
    txtDocumento = ui->txtDocumento;
    edtSIFOrigem = ui->edtSIFOrigem;
    btnSIFOrigem = ui->btnSIFOrigem;
    txtSIFOrigem = ui->txtSIFOrigem;
    edtLoteOrigem = ui->edtLoteOrigem;
    btnLoteOrigem = ui->btnLoteOrigem;
    txtLoteOrigem = ui->txtLoteOrigem;
    cxGridLoteEntrada = ui->cxGridLoteEntrada;
    Spb_DetalhesBloqueio = ui->Spb_DetalhesBloqueio;
    b_SelecionarTodos = ui->b_SelecionarTodos;
    b_DesmarcarTodos = ui->b_DesmarcarTodos;
    b_InverterSelecao = ui->b_InverterSelecao;
    Spb_ExportaExcel = ui->Spb_ExportaExcel;
    Lbl_QtdeSelecionado = ui->Lbl_QtdeSelecionado;
    Lbl_PesoSelecionado = ui->Lbl_PesoSelecionado;
    Pnl_DadosDocumento = ui->Pnl_DadosDocumento;
    Label4 = ui->Label4;
    CkB_DataBloqueio = ui->CkB_DataBloqueio;
    Edt_DataBloqueioInicio = ui->Edt_DataBloqueioInicio;
    Edt_DataBloqueioFinal = ui->Edt_DataBloqueioFinal;
    edtSetorResponsavel = ui->edtSetorResponsavel;
    btnSetorResponsavel = ui->btnSetorResponsavel;
    Lbl_SetorResponsavel = ui->Lbl_SetorResponsavel;
    edtMotivoBloqueio = ui->edtMotivoBloqueio;
    btnMotivoBloqueio = ui->btnMotivoBloqueio;
    Lbl_MotivoBloqueio = ui->Lbl_MotivoBloqueio;
    Label13 = ui->Label13;
    CkB_Documentos = ui->CkB_Documentos;
    ComboOperador = ui->ComboOperador;
    Edt_Documento = ui->Edt_Documento;
    Grid_DocumentosBloqueados = ui->Grid_DocumentosBloqueados;
    Spb_DetalhesDocumentosBloqueio = ui->Spb_DetalhesDocumentosBloqueio;
    SpeedButton3 = ui->SpeedButton3;
    SpeedButton2 = ui->SpeedButton2;
    SpeedButton1 = ui->SpeedButton1;
    SpeedButton4 = ui->SpeedButton4;
    Lbl_QtdeDocumentoSelecionado = ui->Lbl_QtdeDocumentoSelecionado;
    Lbl_PesoDocumentoSelecionado = ui->Lbl_PesoDocumentoSelecionado;
    RdG_SituacaoDevolucao = ui->RdG_SituacaoDevolucao;
    Label10 = ui->Label10;
    CkB_Periodo = ui->CkB_Periodo;
    Edt_PeriodoInicio = ui->Edt_PeriodoInicio;
    Edt_PeriodoFinal = ui->Edt_PeriodoFinal;
    Edt_Pedido = ui->Edt_Pedido;
    SpB_PedidoDevolucao = ui->SpB_PedidoDevolucao;
    Lbl_DescricaoPedido = ui->Lbl_DescricaoPedido;
    Edt_BO = ui->Edt_BO;
    SpB_BODevolucao = ui->SpB_BODevolucao;
    Lbl_DescricaoBO = ui->Lbl_DescricaoBO;
    Label16 = ui->Label16;
    CkB_DocumentoDevolucao = ui->CkB_DocumentoDevolucao;
    ComboOperadorDevolucao = ui->ComboOperadorDevolucao;
    Edt_DocumentoDevolucao = ui->Edt_DocumentoDevolucao;
    Grid_Devolucao = ui->Grid_Devolucao;
    Spb_DetalhesDevolucaoBloqueio = ui->Spb_DetalhesDevolucaoBloqueio;
    SpeedButton7 = ui->SpeedButton7;
    SpeedButton8 = ui->SpeedButton8;
    SpeedButton9 = ui->SpeedButton9;
    SpeedButton10 = ui->SpeedButton10;
    Lbl_QtdeDevolucaoSelecionado = ui->Lbl_QtdeDevolucaoSelecionado;
    Lbl_PesoDevolucaoSelecionado = ui->Lbl_PesoDevolucaoSelecionado;

    // A form file holds menus only in a main window's menu bar: the grids' shared context menu is made here.
    PopupMenuGrid = new QMenu(this);
    AtivarFiltrosDinamicos = PopupMenuGrid->addAction(QStringLiteral("Ativar Filtros Dinâmicos"));
    AtivarFiltrosDinamicos->setCheckable(true);

    CriaConsultas();
    MontaGrades();
    LigaEventos();
    FormCreate();
}

TF_BloqueioProducao::~TF_BloqueioProducao()
{
    if (F_BloqueioProducao == this) F_BloqueioProducao = nullptr;
}

// The toolbar is the base screen's, built in code: its buttons come from AdicionaBotao, which gives them
// the module's toolbar style.
void TF_BloqueioProducao::MontaBarraFerramentas()
{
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
    B_ConsultaEtiqueta->setEnabled(false);
    B_LimparFiltro = AdicionaBotao(QStringLiteral("B_LimparFiltro"), QStringLiteral("&Limpar Filtros"),
                                   QStringLiteral("Limpar Filtros da Tela"),
                                   style()->standardIcon(QStyle::SP_DialogResetButton), 115);
}

void TF_BloqueioProducao::CriaConsultas()
{
    Q_LoteEntrada = new platform::Query(this);
    Q_LoteEntrada->setObjectName(QStringLiteral("Q_LoteEntrada"));
    MontaConsultaEtiquetas();
    Q_Linha = new platform::Query(this);
    Q_Linha->setObjectName(QStringLiteral("Q_Linha"));
    Q_Linha->setSql(
        {QStringLiteral("SELECT LP.ID_LINHA_PRODUCAO,"),
         QStringLiteral(
             "       CAST(LP.ID_LINHA_PRODUCAO AS VARCHAR(20)) || ' - ' || LP.DESCRICAO DESCRICAO,"),
         QStringLiteral("       LP.CODIGO_EMPRESA"), QStringLiteral("  FROM KELDA_PCP.LINHA_PRODUCAO LP"),
         QStringLiteral(" WHERE LP.ATIVA = 1"),
         QStringLiteral(
             "   AND LP.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KELDA.EMPRESAS_PERMITIDAS EP)"),
         QStringLiteral(" ORDER BY LP.ID_LINHA_PRODUCAO")});
    Q_Linha->afterScroll = [this](platform::Query&) { Q_LinhaAfterScroll(); };

    Q_LoteEntrada->afterOpen = [this](platform::Query&) { Q_LoteEntradaAfterOpen(); };
    Q_LoteEntrada->afterScroll = [this](platform::Query&) { Q_LoteEntradaAfterScroll(); };
    Q_LoteEntrada->afterClose = [this](platform::Query&) { Q_LoteEntradaAfterClose(); };

    Qr_Bloqueio_Lote_Entrada = new platform::Query(this);
    Qr_Bloqueio_Lote_Entrada->setObjectName(QStringLiteral("Qr_Bloqueio_Lote_Entrada"));

    Qr_Bloqueio_Devolucao = new platform::Query(this);
    Qr_Bloqueio_Devolucao->setObjectName(QStringLiteral("Qr_Bloqueio_Devolucao"));

    MontaConsultasDocumentos();
}

void TF_BloqueioProducao::MontaConsultaEtiquetas()
{
    Q_LoteEntrada->setSql(ConsultaEtiquetasSQL());
}

// The grids over their queries, with their columns; the style's icons of the detail buttons and the
// selection bars; the zero totals in the operator's number format.
void TF_BloqueioProducao::MontaGrades()
{
    cxGridLoteEntrada->setQuery(Q_LoteEntrada);
    QList<Coluna> colunas;
    Coluna selecao = coluna("SELECIONADO", "");
    selecao.filterable = false;
    selecao.customizable = false;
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
    colunas << colunaOculta("ID_LOTE_ENTRADA") << coluna("ID_RECEPCAO_PRODUTO", "Recepção")
            << coluna("ID_BOLETIM_OCORRENCIA_DEV", "B.O.") << coluna("DS_LINHA_PRODUCAO", "Linha de Produção")
            << colunaOculta("SITUACAO_BLOQUEIO") << colunaOculta("ID_BLOQUEIO_LOTE_ENTRADA", false);
    cxGridLoteEntrada->setColumns(colunas);
    cxGridLoteEntrada->setCheckField(QStringLiteral("SELECIONADO"));
    cxGridLoteEntrada->setContextMenu(PopupMenuGrid);

    Grid_DocumentosBloqueados->setQuery(Qr_Bloqueio_Lote_Entrada);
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

    Grid_Devolucao->setQuery(Qr_Bloqueio_Devolucao);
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

    // A form file names no icon of the style.
    for (QToolButton* b :
         {Spb_DetalhesBloqueio, Spb_DetalhesDocumentosBloqueio, Spb_DetalhesDevolucaoBloqueio})
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    const std::pair<QStyle::StandardPixmap, std::array<QToolButton*, 3>> icones[] = {
        {QStyle::SP_DialogApplyButton, {b_SelecionarTodos, SpeedButton3, SpeedButton7}},
        {QStyle::SP_DialogDiscardButton, {b_DesmarcarTodos, SpeedButton2, SpeedButton8}},
        {QStyle::SP_BrowserReload, {b_InverterSelecao, SpeedButton1, SpeedButton9}},
        {QStyle::SP_DialogSaveButton, {Spb_ExportaExcel, SpeedButton4, SpeedButton10}}};
    for (const auto& [icone, botoes] : icones)
        for (QToolButton* b : botoes)
            b->setIcon(style()->standardIcon(icone));

    for (QLabel* l : {Lbl_QtdeSelecionado, Lbl_QtdeDocumentoSelecionado, Lbl_QtdeDevolucaoSelecionado})
        l->setText(platform::formatNumber(0, QStringLiteral("###,###,##0.00")));
    for (QLabel* l : {Lbl_PesoSelecionado, Lbl_PesoDocumentoSelecionado, Lbl_PesoDevolucaoSelecionado})
        l->setText(platform::formatNumber(0, QStringLiteral("###,###,##0.000")));
}

void TF_BloqueioProducao::LigaEventos()
{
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

    connect(AtivarFiltrosDinamicos, &QAction::triggered, this,
            platform::guarded(this, &TF_BloqueioProducao::AtivarFiltrosDinamicosClick));

    // Labels tab: main filter panel.
    connect(RdG_Situacao, &platform::RadioGroup::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::RdG_SituacaoClick));
    connect(ckbxListarSomenteProdSemLinha, &QCheckBox::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::ckbxListarSomenteProdSemLinhaClick));
    connect(RdG_SituacaoEtiquetas, &platform::RadioGroup::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::RdG_SituacaoEtiquetasClick));

    // The three date ranges of the labels tab: the check box and its clickable caption.
    for (auto [caixa, rotulo] :
         {std::pair{ckbDataBloqueio, lblDataBloqueio}, std::pair{ckbDataProducao, lblDataProducao},
          std::pair{ckbDataAbate, lblDataAbate}}) {
        QCheckBox* c = caixa;
        connect(caixa, &QCheckBox::clicked, this,
                [this, c] { platform::runGuarded([&] { ckbDataClick(c); }); });
        platform::LinkLabel* r = rotulo;
        connect(rotulo, &platform::LinkLabel::clicked, this,
                [this, r] { platform::runGuarded([&] { lblDataClick(r); }); });
    }

    // Labels tab: second panel.
    connect(ckbEtiqueta, &QCheckBox::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::ckbEtiquetaClick));
    m_saidas.insert(edtEtiqueta, [this] { edtEtiquetaExit(); });
    connect(lblMostrarMenosMais, &platform::LinkLabel::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::lblMostrarMenosMaisClick));
    connect(lblMostrarRastreioOrigem, &platform::LinkLabel::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::lblMostrarRastreioOrigemClick));

    // Labels tab: more filters, all with the generic code-field rules.
    struct Campo
    {
        platform::NumericEdit** edt;
        QToolButton** btn;
    };
    const Campo maisFiltros[] = {
        {&edtCamara, &btnCamara},         {&edtEndereco, &btnEndereco}, {&edtPallet, &btnPallet},
        {&edtOrdemVenda, &btnOrdemVenda}, {&edtRecepcao, &btnRecepcao}, {&edtBO, &btnBO},
        {&edtDestino, &btnDestino},
    };
    for (const Campo& c : maisFiltros) {
        QWidget* e = *c.edt;
        m_saidas.insert(e, [this, e] { edtExit(e); });
        m_teclas.insert(e, [this, e](int key) { edtKeyDown(e, key); });
        QToolButton* b = *c.btn;
        connect(b, &QToolButton::clicked, this, [this, b] { platform::runGuarded([&] { btnClick(b); }); });
    }

    // Labels tab: origin-trace filters.
    m_saidas.insert(edtOrdemRecebimento, [this] { edtExit(edtOrdemRecebimento); });
    m_teclas.insert(edtOrdemRecebimento, [this](int key) { edtKeyDown(edtOrdemRecebimento, key); });
    m_saidas.insert(edtRastreioOrigem, [this] { edtRastreioOrigemExit(); });
    m_saidas.insert(edtDocumento, [this] { edtDocumentoExit(); });
    m_saidas.insert(edtSIFOrigem, [this] { edtSIFOrigemExit(); });
    m_saidas.insert(edtLoteOrigem, [this] { edtLoteOrigemExit(); });
    for (QToolButton* b : {btnOrdemRecebimento, btnRastreioOrigem, btnDocumento, btnSIFOrigem, btnLoteOrigem})
        connect(b, &QToolButton::clicked, this, [this, b] { platform::runGuarded([&] { btnClick(b); }); });

    // Labels tab: grid and selection bar.
    connect(cxGridLoteEntrada, &platform::ResultGrid::checkChanged, this,
            [this](int) { platform::runGuarded([this] { TotalizaSelecao(0); }); });
    connect(cxGridLoteEntrada, &platform::ResultGrid::rowDoubleClicked, this,
            [this](int) { platform::runGuarded([this] { B_ConsultaEtiquetaClick(); }); });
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

    // Documents tab (its check boxes, the rest of its fields and the returns tab's are tied where its
    // queries are made).
    QObject::connect(Label4, &platform::LinkLabel::clicked, CkB_DataBloqueio, &QCheckBox::click);
    QObject::connect(Label13, &platform::LinkLabel::clicked, CkB_Documentos, &QCheckBox::click);
    m_saidas.insert(edtSetorResponsavel, [this] { edtSetorResponsavelExit(); });
    m_teclas.insert(edtSetorResponsavel, [this](int key) { edtSetorResponsavelKeyDown(key); });
    connect(btnSetorResponsavel, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::btnSetorResponsavelClick));
    m_saidas.insert(edtMotivoBloqueio, [this] { edtMotivoBloqueioExit(); });
    m_teclas.insert(edtMotivoBloqueio, [this](int key) { edtMotivoBloqueioKeyDown(key); });
    connect(btnMotivoBloqueio, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::btnMotivoBloqueioClick));
    connect(Grid_DocumentosBloqueados, &platform::ResultGrid::checkChanged, this,
            [this](int) { platform::runGuarded([this] { TotalizaSelecao(1); }); });
    connect(SpeedButton3, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton3Click));
    connect(SpeedButton2, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton2Click));
    connect(SpeedButton1, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton1Click));
    connect(SpeedButton4, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton4Click));

    // Returns tab.
    QObject::connect(Label10, &platform::LinkLabel::clicked, CkB_Periodo, &QCheckBox::click);
    QObject::connect(Label16, &platform::LinkLabel::clicked, CkB_DocumentoDevolucao, &QCheckBox::click);
    connect(Edt_DocumentoDevolucao, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Typed text is kept in capitals.
        const int cursor = Edt_DocumentoDevolucao->cursorPosition();
        Edt_DocumentoDevolucao->setText(t.toUpper());
        Edt_DocumentoDevolucao->setCursorPosition(cursor);
    });
    connect(Grid_Devolucao, &platform::ResultGrid::checkChanged, this,
            [this](int) { platform::runGuarded([this] { TotalizaSelecao(2); }); });
    connect(SpeedButton7, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton7Click));
    connect(SpeedButton8, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton8Click));
    connect(SpeedButton9, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton9Click));
    connect(SpeedButton10, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpeedButton10Click));

    connect(PgC_ControleQualidade, &QTabWidget::currentChanged, this,
            platform::guarded(this, &TF_BloqueioProducao::PgC_ControleQualidadeChange));

    // The exit and key rules of the fields need no filter of their own: the base screen already sees
    // every event of the application first (key preview), and a second filter on a field would run its
    // exit rule twice each time the focus leaves it.
}

// ----- screen life ---------------------------------------------------------------------------

void TF_BloqueioProducao::FormCreate()
{
    TF_Single_Form5::FormCreate();
    B_Bloquear->setEnabled(false);
    B_Desbloquear->setEnabled(B_Bloquear->isEnabled());
}

void TF_BloqueioProducao::showEvent(QShowEvent* e)
{
    TF_Single_Form5::showEvent(e);
    if (!m_mostrada) {
        m_mostrada = true;
        platform::runGuarded([this] { FormShow(); });
    }
}

void TF_BloqueioProducao::FormShow()
{
    V_AtivaBloqueioDevolucao = LeAtivaBloqueioDevolucao(EmpresaAtual());
    PgC_ControleQualidade->setTabVisible(PgC_ControleQualidade->indexOf(TbS_Devolucoes),
                                         V_AtivaBloqueioDevolucao == 1);
    vExecutandoOnExit = false;
    lblMostrarMenosMais->setText(QStringLiteral("Mostar Mais"));
    pnlFiltros2->hide();
    Q_Linha->close();
    Q_Linha->open();
    {
        const QSignalBlocker bloqueio(PgC_ControleQualidade);
        PgC_ControleQualidade->setCurrentWidget(TbS_Etiquetas);
    }
    PintaDatas();
    Spb_DetalhesBloqueio->setEnabled(Q_LoteEntrada->active() && !Q_LoteEntrada->isEmpty());
    Spb_DetalhesDocumentosBloqueio->setEnabled(Qr_Bloqueio_Lote_Entrada->active() &&
                                               !Qr_Bloqueio_Lote_Entrada->isEmpty());
    Spb_DetalhesDevolucaoBloqueio->setEnabled(false);
    setWindowState(windowState() | Qt::WindowMaximized);
}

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
    if (Q_Linha->recNo() >= 0) empresaCorrente = int(Q_Linha->asInteger(QStringLiteral("CODIGO_EMPRESA")));
}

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
    Q_LoteEntrada->close();
    Qr_Bloqueio_Lote_Entrada->close();
    Qr_Bloqueio_Devolucao->close();
    QWidget* aba = PgC_ControleQualidade->currentWidget();
    if (aba == TbS_DocumentosBloqueados) {
        if (!Qr_Bloqueio_Lote_Entrada->sql().isEmpty()) Qr_Bloqueio_Lote_Entrada->open();
        return;
    }
    if (aba == TbS_Devolucoes) {
        if (!Qr_Bloqueio_Devolucao->sql().isEmpty()) Qr_Bloqueio_Devolucao->open();
        return;
    }

    platform::Query& q = *Q_LoteEntrada;
    AtivaSecoesSQL(q, SecoesConsultaEtiquetas(), false);
    bool filtro = false;
    auto liga = [&](const char* secao) { AtivaSecoesSQL(q, {QString::fromLatin1(secao)}, true); };

    // 3. Label number
    if (!edtEtiqueta->text().trimmed().isEmpty()) {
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
        liga(f.secao);
        q.paramByName(QString::fromLatin1(f.pIni)).setDate(f.ini->date());
        q.paramByName(QString::fromLatin1(f.pFim)).setDate(f.fim->date());
        filtro = true;
    }
    // 7-11. Code and text filters.
    auto codigo = [&](platform::NumericEdit* campo, const char* secao, const char* parametro) {
        if (campo->value() > 0) {
            liga(secao);
            q.paramByName(QString::fromLatin1(parametro)).setFloat(campo->value());
            filtro = true;
        }
    };
    codigo(edtEmpresa, "P_EMPRESA", "CODIGO_EMPRESA");
    codigo(edtAlmoxarifado, "P_ALMOXARIFADO", "CODIGO_ALMOXARIFADO");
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
    auto pertence = [&](const char* coluna, const QString& valor, const char* abertura,
                        const QString& texto) {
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
    if (edtRastreioOrigem->value() > 0) {
        pertence("ID_RECEPCAO_ITEM_RASTREADO", TextoValor(edtRastreioOrigem->value()),
                 "Atenção! O Rastreio Origem", edtRastreioOrigem->text());
        liga("P_ID_RASTREIO_ORIGEM");
        q.paramByName(QStringLiteral("ID_RASTREIO_ORIGEM")).setFloat(edtRastreioOrigem->value());
        filtro = true;
    }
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
    q.paramByName(QStringLiteral("ATIVA_BLOQUEIO_DEVOLUCAO")).setInteger(V_AtivaBloqueioDevolucao);
    q.open();
}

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
    Spb_DetalhesBloqueio->setEnabled(false);
    B_ConsultaEtiqueta->setEnabled(false);
    if (edtEmpresa->value() != 0) B_LocalizarClick();
}

void TF_BloqueioProducao::Q_LoteEntradaAfterOpen()
{
    const bool linhas = !Q_LoteEntrada->isEmpty();
    const int situacao = linhas ? int(Q_LoteEntrada->asInteger(QStringLiteral("SITUACAO_BLOQUEIO"))) : -1;
    B_ConsultaEtiqueta->setEnabled(linhas);
    B_Bloquear->setEnabled(linhas && situacao == 0);
    B_Desbloquear->setEnabled(situacao == 1);
    Spb_DetalhesBloqueio->setEnabled(situacao == 1);
    TotalizaSelecao(0);
}

void TF_BloqueioProducao::Q_LoteEntradaAfterScroll()
{
    const bool linhas = !Q_LoteEntrada->isEmpty();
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
    Spb_DetalhesBloqueio->setEnabled(situacao == 1);
}

void TF_BloqueioProducao::Q_LoteEntradaAfterClose()
{
    B_ConsultaEtiqueta->setEnabled(false);
    B_Bloquear->setEnabled(false);
    B_Desbloquear->setEnabled(false);
    Spb_DetalhesBloqueio->setEnabled(false);
    MostraTotais(Lbl_QtdeSelecionado, Lbl_PesoSelecionado, 0, 0);
}

void TF_BloqueioProducao::B_LimparFiltroClick()
{
    LimpaFiltros();
}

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
    if (ckbxListarSomenteProdSemLinha->isChecked()) {
        ckbxListarSomenteProdSemLinha->setChecked(false);
        ckbxListarSomenteProdSemLinhaClick();
    }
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
    for (QCheckBox* c : {CkB_DataBloqueio, CkB_Documentos})
        if (c->isChecked()) c->click();
    edtSetorResponsavel->clear();
    edtSetorResponsavelExit();
    edtMotivoBloqueio->clear();
    edtMotivoBloqueioExit();
    RdG_SituacaoDevolucao->setItemIndex(0);
    for (QCheckBox* c : {CkB_Periodo, CkB_DocumentoDevolucao})
        if (c->isChecked()) c->click();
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
    const bool semLinha = ckbxListarSomenteProdSemLinha->isChecked();
    edtLinhaProd->setEnabled(!semLinha);
    btnLinhaProd->setEnabled(!semLinha);
    lblLinhaProd->setEnabled(!semLinha);
    if (semLinha) {
        edtLinhaProd->setValue(0);
        lblLinhaProd->setText(QStringLiteral("<Todas>"));
    }
}

void TF_BloqueioProducao::ckbDataClick(QCheckBox* sender)
{
    Q_LoteEntrada->close();
    const QString sufixo = sender->objectName().mid(3);
    auto* ini = findChild<platform::DateEdit*>(QStringLiteral("edt") + sufixo + QStringLiteral("Ini"));
    auto* fim = findChild<platform::DateEdit*>(QStringLiteral("edt") + sufixo + QStringLiteral("Fim"));
    if (!ini || !fim) return;
    ini->clearDate();
    fim->clearDate();
    if (sender->isChecked()) {
        ini->setEnabled(true);
        fim->setEnabled(true);
        if (ckbEtiqueta->isChecked()) {
            ckbEtiqueta->setChecked(false);
            ckbEtiquetaClick();
        }
        if (ini->isVisible()) ini->setFocus();
        // Block and production dates start at the server's day; slaughter dates stay empty.
        QDate hoje;
        for (auto [caixa, a, b] : {std::tuple{ckbDataBloqueio, edtDataBloqueioIni, edtDataBloqueioFim},
                                   std::tuple{ckbDataProducao, edtDataProducaoIni, edtDataProducaoFim}}) {
            if (!caixa->isChecked()) continue;
            for (platform::DateEdit* d : {a, b}) {
                if (d->isEmptyDate()) {
                    if (!hoje.isValid()) hoje = DataHoraServidor().date();
                    d->setDate(hoje);
                }
            }
        }
    } else {
        ini->setEnabled(false);
        fim->setEnabled(false);
    }
    PintaDatas();
}

void TF_BloqueioProducao::lblDataClick(QWidget* sender)
{
    if (auto* caixa = findChild<QCheckBox*>(QStringLiteral("ckb") + sender->objectName().mid(3))) {
        caixa->setChecked(!caixa->isChecked());
        ckbDataClick(caixa);
    }
}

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

void TF_BloqueioProducao::edtEtiquetaExit()
{
    if (edtEtiqueta->text().isEmpty()) return;
    struct Guarda
    {
        bool& flag;
        ~Guarda() { flag = false; }
    };
    const QString texto = edtEtiqueta->text().trimmed();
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
    edtEmpresa->setValue(q.asFloat(QStringLiteral("CODIGO_EMPRESA")));
    edtEmpresaExit();
    edtAlmoxarifado->setValue(q.asFloat(QStringLiteral("CODIGO_ALMOXARIFADO")));
    edtAlmoxarifadoExit();
    edtProduto->setValue(q.asFloat(QStringLiteral("CODIGO_PRODUTO")));
    edtExit(edtProduto);
    if (pallet) {
        edtPallet->setText(numero);
        edtExit(edtPallet);
        edtEtiqueta->clear();
    }
    if (!vExecutandoOnExit) {
        vExecutandoOnExit = true;
        try {
            B_LocalizarClick();
        } catch (...) {
            // A failing search started from here is not shown.
            vExecutandoOnExit = false;
        }
        if (pallet) {
            edtPallet->setValue(0);
            txtPallet->setText(QStringLiteral("<Todas>"));
        }
    }
}

void TF_BloqueioProducao::lblMostrarMenosMaisClick()
{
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
    try {
        regra();
    } catch (const platform::SilentAbort&) {
        // A cancelled exit keeps the operator in the field.
        QTimer::singleShot(0, campo, [campo] { campo->setFocus(); });
    } catch (const std::exception& e) {
        platform::applicationExceptionHandler()(e);
    }
}

bool TF_BloqueioProducao::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto it = m_saidas.constFind(watched);
        if (it != m_saidas.cend() && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason) {
            auto regra = it.value();
            SaidaDoCampo(static_cast<QWidget*>(watched), regra);
        }
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        auto it = m_teclas.constFind(watched);
        if (it != m_teclas.cend()) {
            auto regra = it.value();
            platform::runGuarded([&] { regra(Qt::Key_F3); });
            return true;
        }
    }
    return TF_Single_Form5::eventFilter(watched, event);
}

void TF_BloqueioProducao::B_ConsultaEtiquetaClick()
{
    // The label inquiry comes with its own screen.
}

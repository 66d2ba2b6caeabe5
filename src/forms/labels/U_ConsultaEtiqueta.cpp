/*
 * Shows one label looked up by its box number. The open and close hooks of Q_LoteEntrada enable
 * the details button, fill or blank the fact labels, and reload the history from Q_Operacoes into
 * the event panels and the status colour. A scanned code goes through edtCodBarExit and
 * ProcessaLeitura, which cut the box number out of the barcode by a layout chosen from its length;
 * btnLocalizar and query mode pass the number to Localiza unchanged. Selecting a history panel
 * puts that event's status in txtStatus. The details button and the address link open their own
 * modal dialogs, keyed by ID_LOTE_ENTRADA.
 */
#include <forms/labels/U_ConsultaEtiqueta.h>

#include <data/AliasBanco.h>
#include <data/U_Rotinas.h>
#include <data/labels/ConsultaEtiqueta.h>
#include <forms/common/Icones.h>
#include <forms/common/U_ImpressaoEtiquetasMensagem.h>
#include <forms/labels/U_ConsultaEtiquetaDetalhe.h>
#include <forms/labels/U_ConsultaEtiquetaEnderecamento.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/EventGuard.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>

#include "ui_U_ConsultaEtiqueta.h"

namespace {
// Mask for the three weight fields in MostraFatos. A null weight gets no text at all rather than a
// formatted zero.
const QString kMascaraPeso = QStringLiteral("##,###,##0.000");
} // namespace

TF_ConsultaEtiqueta::TF_ConsultaEtiqueta(QWidget* owner)
    : TF_Single_Form5(owner), ui(std::make_unique<Ui::ConsultaEtiqueta>())
{
    setObjectName(QStringLiteral("F_ConsultaEtiqueta"));
    setWindowTitle(QStringLiteral("Consulta Etiqueta"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1180, 760);
    B_Sair->setText(QStringLiteral("<F10> &Sair"));
    B_Sair->setFixedWidth(95);
    btnLocalizar =
        AdicionaBotao(QStringLiteral("btnLocalizar"), QStringLiteral("<F9> &Localizar"),
                      QStringLiteral("Localiza Etiqueta"), Icone(QStringLiteral("localizar")), 110, true);
    B_DetalhesEtiqueta =
        AdicionaBotao(QStringLiteral("B_DetalhesEtiqueta"), QStringLiteral("Detalhes"),
                      QStringLiteral("Detalhes Etiqueta"), Icone(QStringLiteral("detalhes")), 80, true);
    // Stays off until a lookup finds a row. Q_LoteEntradaAfterOpen and Q_LoteEntradaAfterClose
    // keep the button in step with the query.
    B_DetalhesEtiqueta->setEnabled(false);
    connect(btnLocalizar, &QToolButton::clicked, this,
            platform::guarded(this, &TF_ConsultaEtiqueta::btnLocalizarClick));
    connect(B_DetalhesEtiqueta, &QToolButton::clicked, this,
            platform::guarded(this, &TF_ConsultaEtiqueta::B_DetalhesEtiquetaClick));
    auto* corpo = new QWidget(Corpo);
    ui->setupUi(corpo);
    CorpoLayout->addWidget(corpo, 1);
    grbDetalhesProduto = ui->grbDetalhesProduto;
    cbCodBarManual = ui->cbCodBarManual;
    edtCodBar = ui->edtCodBar;
    cxGroupBox4 = ui->cxGroupBox4;
    txtDescricao = ui->txtDescricao;
    txtNumeroLote = ui->txtNumeroLote;
    txtQuantidade = ui->txtQuantidade;
    txtPesoBruto = ui->txtPesoBruto;
    txtTaraTotal = ui->txtTaraTotal;
    txtPesoLiquido = ui->txtPesoLiquido;
    txtAlmoxarifado = ui->txtAlmoxarifado;
    txtCamara = ui->txtCamara;
    lblEndereco = ui->lblEndereco;
    txtIdTabelaPcp = ui->txtIdTabelaPcp;
    txtCodigoSif = ui->txtCodigoSif;
    txtDataProducao = ui->txtDataProducao;
    txtDataEtiqueta = ui->txtDataEtiqueta;
    txtDataValidade = ui->txtDataValidade;
    txtIdPallet = ui->txtIdPallet;
    txtSituacaoPallet = ui->txtSituacaoPallet;
    txtSigla = ui->txtSigla;
    pnlStatus = ui->pnlStatus;
    txtStatus = ui->txtStatus;
    cxGroupBox7 = ui->cxGroupBox7;
    ctrlgrdOperacao = ui->ctrlgrdOperacao;
    // The filter gives the address its hover look (see eventFilter).
    lblEndereco->installEventFilter(this);
    connect(lblEndereco, &platform::LinkLabel::clicked, this,
            platform::guarded(this, &TF_ConsultaEtiqueta::lblEnderecoClick));
    // Every panel selection refreshes the status text, including the automatic selection of the
    // first panel after each load.
    connect(ctrlgrdOperacao, &PainelHistorico::linhaSelecionada, this,
            [this](int linha) { MostraStatus(linha); });
    RegistraSaida(edtCodBar, [this] { edtCodBarExit(); });

    Q_LoteEntrada = new platform::Query(this, AliasBanco);
    Q_LoteEntrada->setObjectName(QStringLiteral("Q_LoteEntrada"));
    Q_LoteEntrada->setSql(ConsultaEtiquetaSQL());
    // Every screen update after a lookup comes from these two hooks, not from the code that opens
    // or closes the query.
    Q_LoteEntrada->afterOpen = [this](platform::Query&) { Q_LoteEntradaAfterOpen(); };
    Q_LoteEntrada->afterClose = [this](platform::Query&) { Q_LoteEntradaAfterClose(); };
    // Q_Operacoes gets its SQL for each label from PreparaConsultaHistorico, in CarregaHistorico.
    Q_Operacoes = new platform::Query(this, AliasBanco);
    Q_Operacoes->setObjectName(QStringLiteral("Q_Operacoes"));
    // FormCreate runs last, after both queries exist, because MostraFatos reads Q_LoteEntrada.
    FormCreate();
}

TF_ConsultaEtiqueta::~TF_ConsultaEtiqueta() = default;

void TF_ConsultaEtiqueta::FormCreate()
{
    TF_Single_Form5::FormCreate();
    // The form starts in scanner mode; only AbrirFormModoConsulta turns query mode on.
    modoConsulta = false;
    // The query is not open yet, so every fact label is blanked.
    MostraFatos();
}

void TF_ConsultaEtiqueta::AbrirFormModoConsulta(const QString& numeroEtiqueta)
{
    // A blank number returns before exec, so the form is never shown.
    if (numeroEtiqueta.trimmed().isEmpty()) return;
    modoConsulta = true;
    // The number is put in the field before exec so that FormShow can look it up.
    edtCodBar->setText(numeroEtiqueta);
    exec();
}

void TF_ConsultaEtiqueta::FormShow()
{
    // In scanner mode the screen opens empty and waits for a reading.
    if (!modoConsulta) return;
    edtCodBar->setReadOnly(true);
    PintaSomenteLeitura(edtCodBar);
    cbCodBarManual->setEnabled(false);
    // A widget placed in a toolbar is hidden through its QAction, so the action that holds
    // btnLocalizar is made invisible.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == btnLocalizar) a->setVisible(false);
    // The stored number is the label's own: looked up as it is (a scanned code is what the layout cuts).
    Localiza(edtCodBar->text().trimmed());
    if (Q_LoteEntrada->isEmpty()) Alerta(QStringLiteral("Caixa não localizada !"));
}

void TF_ConsultaEtiqueta::edtCodBarExit()
{
    // A blank field does nothing. Otherwise the trimmed text becomes DadosEntrada and is processed
    // as a reading.
    if (edtCodBar->text().trimmed().isEmpty()) return;
    DadosEntrada = edtCodBar->text().trimmed();
    ProcessaLeitura();
}

void TF_ConsultaEtiqueta::ProcessaLeitura()
{
    if (DadosEntrada.isEmpty()) {
        edtCodBar->selectAll();
        return;
    }
    // The layout is chosen from the length of the text that was read and from the company's
    // factory-code setting. An empty result means the code could not be read.
    const std::optional<QString> numero = CortaNumeroCaixa(
        DadosEntrada, LeiautePorComprimento(int(DadosEntrada.size())), ImprimeCodigoFabrica(EmpresaAtual()));
    if (!numero) {
        // No label is shown for a code that cannot be read.
        Q_LoteEntrada->close();
        Alerta(QStringLiteral("Código de barra inválido !"));
        return;
    }
    numero_caixa = *numero;
    // The field now shows the cut box number instead of the raw barcode.
    edtCodBar->setText(numero_caixa);
    Localiza(numero_caixa);
    // Localiza has already run the hooks, so an empty result has already blanked the facts and the
    // history.
    if (Q_LoteEntrada->isEmpty()) {
        edtCodBar->clear();
        Alerta(QStringLiteral("Caixa não localizada !"));
        return;
    }
    // The beep confirms the reading, and selecting the text lets the next scan overwrite the field
    // at once.
    QApplication::beep();
    edtCodBar->selectAll();
}

void TF_ConsultaEtiqueta::Localiza(const QString& numero)
{
    // Closing first lets the parameter change before the reopen. Trimming here means any caller
    // may pass raw text.
    Q_LoteEntrada->close();
    Q_LoteEntrada->paramByName(QStringLiteral("numero_caixa")).setText(numero.trimmed());
    Q_LoteEntrada->open();
}

void TF_ConsultaEtiqueta::btnLocalizarClick()
{
    // Looks up the text as typed, without the barcode cut that leaving the field applies.
    Localiza(edtCodBar->text());
}

void TF_ConsultaEtiqueta::Q_LoteEntradaAfterOpen()
{
    // linha is true when the lookup found the label.
    const bool linha = !Q_LoteEntrada->isEmpty();
    B_DetalhesEtiqueta->setEnabled(linha);
    MostraFatos();
    // A number that finds no label leaves no history of another label on the screen.
    CarregaHistorico(linha ? Q_LoteEntrada->asString(QStringLiteral("NUMERO_CAIXA")) : QString());
}

void TF_ConsultaEtiqueta::Q_LoteEntradaAfterClose()
{
    // A closed query means no label: the details button is turned off and the facts and history
    // are blanked.
    B_DetalhesEtiqueta->setEnabled(false);
    MostraFatos();
    CarregaHistorico(QString());
}

void TF_ConsultaEtiqueta::keyPressEvent(QKeyEvent* e)
{
    // F9 looks up, F10 leaves, from any control of the screen (a control passes these keys on).
    if (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_F9 || e->key() == Qt::Key_F10)) {
        // The key is accepted so it goes no further. F9 runs btnLocalizarClick through runGuarded,
        // as the button's connection does, and F10 clicks Sair, so both keys take the same path as
        // the buttons.
        e->accept();
        if (e->key() == Qt::Key_F9)
            platform::runGuarded([this] { btnLocalizarClick(); });
        else
            B_Sair->click();
        return;
    }
    // Other keys, and F9 or F10 with any modifier held, go to the base form.
    TF_Single_Form5::keyPressEvent(e);
}

void TF_ConsultaEtiqueta::MostraFatos()
{
    const platform::Query& q = *Q_LoteEntrada;
    // Unless the query is open and has a row, every helper below returns an empty string, which
    // blanks its label.
    const bool linha = q.active() && !q.isEmpty();
    auto texto = [&](const char* campo) {
        return linha ? platform::formatValue(q.fieldValue(QString::fromLatin1(campo))) : QString();
    };
    auto peso = [&](const char* campo) {
        // The weight is read raw so that a null value stays blank instead of showing as 0.000.
        const QVariant v = linha ? q.fieldValue(QString::fromLatin1(campo)) : QVariant();
        return v.isNull() ? QString() : platform::formatNumber(v.toDouble(), kMascaraPeso);
    };
    txtDescricao->setText(texto("DESCRICAO"));
    txtNumeroLote->setText(texto("NUMERO_LOTE"));
    txtQuantidade->setText(texto("QUANTIDADE"));
    txtPesoBruto->setText(peso("PESO_BRUTO"));
    txtTaraTotal->setText(peso("TARA_TOTAL"));
    txtPesoLiquido->setText(peso("PESO_LIQUIDO"));
    txtAlmoxarifado->setText(texto("ALMOXARIFADO"));
    txtCamara->setText(texto("CAMARA"));
    // The address text also decides whether the link is live: lblEnderecoClick and eventFilter
    // both do nothing when it is empty.
    lblEndereco->setText(texto("ENDERECO"));
    txtIdTabelaPcp->setText(texto("ID_TABELA_PCP"));
    txtCodigoSif->setText(texto("CODIGO_SIF"));
    txtDataProducao->setText(texto("DATA_PRODUCAO"));
    txtDataEtiqueta->setText(texto("DATA_ETIQUETA"));
    txtDataValidade->setText(texto("DATA_VALIDADE"));
    txtIdPallet->setText(texto("ID_PALLET"));
    txtSituacaoPallet->setText(texto("SITUACAO_PALLET"));
    txtSigla->setText(texto("SIGLA"));
}

void TF_ConsultaEtiqueta::CarregaHistorico(const QString& numero)
{
    // The old events are dropped first, so an empty number leaves an empty history.
    Q_Operacoes->close();
    eventos.clear();
    if (!numero.isEmpty()) {
        PreparaConsultaHistorico(*Q_Operacoes, numero);
        Q_Operacoes->open();
        for (int r = 0; r < Q_Operacoes->recordCount(); ++r)
            eventos << EventoHistorico(*Q_Operacoes, r);
    }
    // With no label the colour code is -1, which matches neither green nor red and gives grey.
    // Otherwise CorHistorico reads the code from Q_Operacoes.
    const int cor = numero.isEmpty() ? -1 : CorHistorico(*Q_Operacoes);
    QPalette p = pnlStatus->palette();
    p.setColor(QPalette::Window, cor == CorVerde      ? QColor(0, 128, 0)
                                 : cor == CorVermelha ? QColor(255, 0, 0)
                                                      : QColor(128, 128, 128));
    pnlStatus->setPalette(p);
    pnlStatus->setVisible(true);
    // The text is cleared before Mostra. Mostra then selects the first panel, which fills the text
    // again through linhaSelecionada; with no events it stays empty.
    txtStatus->clear();
    ctrlgrdOperacao->Mostra(eventos);
}

void TF_ConsultaEtiqueta::MostraStatus(int linha)
{
    // A row outside eventos, for example after an empty load, clears the text.
    txtStatus->setText(linha >= 0 && linha < eventos.size() ? eventos[linha].status : QString());
}

void TF_ConsultaEtiqueta::Alerta(const QString& mensagem)
{
    // A local dialog run with exec blocks until the operator closes it. Only the first button is
    // shown, and Label1 is cleared.
    TF_ImpressaoEtiquetasMensagem alerta(this);
    alerta.Label1->clear();
    alerta.Panel1Caption->setText(mensagem);
    alerta.SpeedButton1->setVisible(true);
    alerta.SpeedButton2->setVisible(false);
    alerta.SpeedButton3->setVisible(false);
    alerta.exec();
}

void TF_ConsultaEtiqueta::B_DetalhesEtiquetaClick()
{
    // Does nothing unless a label row is loaded and the button is enabled.
    if (!B_DetalhesEtiqueta->isEnabled() || Q_LoteEntrada->isEmpty()) return;
    TF_ConsultaEtiquetaDetalhe detalhe(this);
    // The traceability is read from the label row's lot-entry id and production date.
    detalhe.exibirDetalhes(Q_LoteEntrada->asInteger(QStringLiteral("ID_LOTE_ENTRADA")),
                           Q_LoteEntrada->asDateTime(QStringLiteral("DATA_PRODUCAO")));
}

void TF_ConsultaEtiqueta::lblEnderecoClick()
{
    // Needs both an address on screen and a loaded label row.
    if (lblEndereco->text().isEmpty() || Q_LoteEntrada->isEmpty()) return;
    TF_ConsultaEtiquetaEnderecamento enderecamento(this);
    enderecamento.Abre(Q_LoteEntrada->asInteger(QStringLiteral("ID_LOTE_ENTRADA")));
    // Abre only reads the history. This method then either shows the grid or warns that the label
    // has no addressing history.
    if (enderecamento.Q_Enderecamento->isEmpty())
        Alerta(QStringLiteral("Etiqueta sem Histórico de Endereçamento!"));
    else
        enderecamento.exec();
}

bool TF_ConsultaEtiqueta::eventFilter(QObject* watched, QEvent* event)
{
    // The address reads as a link while the mouse is over it.
    if (watched == lblEndereco && !lblEndereco->text().isEmpty()) {
        if (event->type() == QEvent::Enter) {
            setCursor(Qt::PointingHandCursor);
            lblEndereco->setStyleSheet(
                QStringLiteral("color: navy; font-weight: bold; text-decoration: underline;"));
        } else if (event->type() == QEvent::Leave) {
            unsetCursor();
            lblEndereco->setStyleSheet(QStringLiteral("color: navy; text-decoration: underline;"));
        }
    }
    // Every event then goes on to the base form's filter.
    return TF_Single_Form5::eventFilter(watched, event);
}

/*
 * Shows one block record with its labels and runs the release of the whole document. The
 * constructor adds the toolbar buttons, loads the form, and creates the record query, the label
 * query and the code-field controller. Abre reads the record, and FormShow opens the label query
 * only for a release; the label query's beforeOpen takes the block id from the record row. Before
 * showing, exec decides whether four-eyes release shuts the release off for this user.
 * B_DesbloqueioClick validates, writes through Grava and closes the dialog. The protected
 * constructor's flag switches queries and grid to the return variant.
 */
#include <forms/quality/U_BloqueioProducaoDetalheDocumento.h>

#include <data/AliasBanco.h>
#include <data/U_Rotinas.h>
#include <data/quality/CamposCodigoSQL.h>
#include <data/quality/ConsultaDocumentos.h>
#include <data/quality/U_ConsultaEtiquetasSQL.h>
#include <forms/common/ControleCampoCodigo.h>
#include <forms/common/Icones.h>
#include <forms/quality/GradeQualidade.h>
#include <forms/quality/GravaBloqueio.h>
#include <forms/quality/RegrasSetorMotivo.h>
#include <forms/quality/U_RelatorioBloqueio.h>
#include <platform/core/SilentAbort.h>
#include <platform/db/Database.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>
#include <platform/widgets/WaitCursor.h>

#include <QStyle>

#include "ui_U_BloqueioProducaoDetalheDocumento.h"

using platform::Dialogs;

// The public constructor is the plain document dialog, without the return's queries or selection
// column.
TF_BloqueioProducaoDetalheDocumento::TF_BloqueioProducaoDetalheDocumento(QWidget* owner)
    : TF_BloqueioProducaoDetalheDocumento(owner, false)
{
}

TF_BloqueioProducaoDetalheDocumento::TF_BloqueioProducaoDetalheDocumento(QWidget* owner, bool devolucao)
    : TF_Single_Form5(owner), m_devolucao(devolucao)
{
    setObjectName(QStringLiteral("F_BloqueioProducaoDetalheDocumento"));
    setWindowTitle(QStringLiteral("Detalhes Bloqueio"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(1100, 700);
    B_Novo = AdicionaBotao(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Novo"),
                           Icone(QStringLiteral("novo")), 65, true);
    B_Grava = AdicionaBotao(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Grava"),
                            Icone(QStringLiteral("gravar")), 65, true);
    B_Desbloqueio =
        AdicionaBotao(QStringLiteral("B_Desbloqueio"), QStringLiteral("&Desbloquear"),
                      QStringLiteral("Desbloquear"), Icone(QStringLiteral("desbloquear")), 100, true);
    // Novo and Grava are present but disabled; only Desbloquear and Relatório act.
    B_Novo->setEnabled(false);
    B_Grava->setEnabled(false);
    connect(B_Desbloqueio, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducaoDetalheDocumento::B_DesbloqueioClick));
    B_Relatorio = AdicionaBotao(QStringLiteral("B_Relatorio"), QStringLiteral("&Relatório"),
                                QStringLiteral("Relatório do Bloqueio"),
                                QIcon::fromTheme(QStringLiteral("document-print-preview"),
                                                 style()->standardIcon(QStyle::SP_FileDialogContentsView)),
                                80, true);
    connect(B_Relatorio, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducaoDetalheDocumento::B_RelatorioClick));

    // The form is loaded into a child of Corpo and added with stretch 1, so it takes the room the
    // toolbar leaves.
    auto* corpo = new QWidget(Corpo);
    Ui::BloqueioProducaoDetalheDocumento ui;
    ui.setupUi(corpo);
    CorpoLayout->addWidget(corpo, 1);
    LayoutTopo = ui.LayoutTopo;
    LayoutCorpo = ui.LayoutCorpo;
    GrpBloqueio = ui.GrpBloqueio;
    Edt_NumeroDocumento = ui.Edt_NumeroDocumento;
    DBMemo1 = ui.DBMemo1;
    Lbl_DataBloqueio = ui.Lbl_DataBloqueio;
    Lbl_UsuarioBloqueio = ui.Lbl_UsuarioBloqueio;
    Lbl_SetorBloqueador = ui.Lbl_SetorBloqueador;
    Lbl_MotivoBloqueador = ui.Lbl_MotivoBloqueador;
    Edt_SetorResponsavel = ui.Edt_SetorResponsavel;
    btnSetorResponsavel = ui.btnSetorResponsavel;
    Lbl_SetorResponsavel = ui.Lbl_SetorResponsavel;
    Edt_MotivoBloqueio = ui.Edt_MotivoBloqueio;
    btnMotivoBloqueio = ui.btnMotivoBloqueio;
    Lbl_MotivoBloqueio = ui.Lbl_MotivoBloqueio;
    DBMemo2 = ui.DBMemo2;
    Grid_LoteEntrada = ui.Grid_LoteEntrada;

    // The block's own facts are read only.
    Edt_NumeroDocumento->setEnabled(false);
    PintaSomenteLeitura(Edt_NumeroDocumento);
    PintaSomenteLeitura(DBMemo1);
    // The opinion is capped at 2000 characters.
    LimitaTexto(DBMemo2, 2000);

    Qr_HistBloqueioLoteEntrada = new platform::Query(this, AliasBanco);
    Qr_HistBloqueioLoteEntrada->setObjectName(QStringLiteral("Qr_HistBloqueioLoteEntrada"));
    // The record query is chosen by the flag: a return record, or an open block.
    Qr_HistBloqueioLoteEntrada->setSql(devolucao ? ConsultaBloqueioDevolucaoSQL()
                                                 : ConsultaBloqueioAbertoSQL());
    Qr_Lote_Entrada = new platform::Query(this, AliasBanco);
    Qr_Lote_Entrada->setObjectName(QStringLiteral("Qr_Lote_Entrada"));
    Qr_Lote_Entrada->setSql(ConsultaEtiquetasDoBloqueioSQL(devolucao));
    // Runs on every open, so the label query always takes the id of the record currently read.
    Qr_Lote_Entrada->beforeOpen = [this](platform::Query&) { Qr_Lote_EntradaBeforeOpen(); };

    using namespace GradeQualidade;
    QList<Coluna> colunas;
    // Only the return grid gets the selection column, first, and a check field. OBSERVACAO_PARECER
    // is carried as a hidden column in both variants.
    if (devolucao) colunas << colunaSelecao();
    colunas << colunasEtiqueta() << colunaOculta("OBSERVACAO_PARECER");
    Grid_LoteEntrada->setQuery(Qr_Lote_Entrada);
    Grid_LoteEntrada->setColumns(colunas);
    if (devolucao) Grid_LoteEntrada->setCheckField(QStringLiteral("SELECIONADO"));

    // The controller must exist before RegistraCamposCodigo uses it. FormCreate runs last, once
    // every widget and query is in place.
    m_campos = new ControleCampoCodigo(this);
    RegistraCamposCodigo();
    FormCreate();
}

// No id target or description is given here. The ids come from Edt_SetorResponsavelExit and
// Edt_MotivoBloqueioExit, run as each field's own rule.
void TF_BloqueioProducaoDetalheDocumento::RegistraCamposCodigo()
{
    CampoCodigo setor;
    setor.edit = Edt_SetorResponsavel;
    setor.botao = btnSetorResponsavel;
    setor.legenda = Lbl_SetorResponsavel;
    setor.vazio = QString();
    setor.lista = [] { return CamposCodigoSQL::ListaSetoresAtivos(); };
    setor.regraPropria = [this] { Edt_SetorResponsavelExit(); };
    // F3 presses the button: a failing lookup reaches the application's handler like a click.
    setor.avisaFalhaF3 = false;

    // The motive copies the sector descriptor, so it inherits the empty text and avisaFalhaF3, and
    // swaps widgets, list and rule. Its list reads V_TipoOperacao when it is opened.
    CampoCodigo motivo = setor;
    motivo.edit = Edt_MotivoBloqueio;
    motivo.botao = btnMotivoBloqueio;
    motivo.legenda = Lbl_MotivoBloqueio;
    motivo.lista = [this] { return CamposCodigoSQL::ListaMotivosAtivos(V_TipoOperacao); };
    motivo.regraPropria = [this] { Edt_MotivoBloqueioExit(); };

    m_campos->Registra({setor, motivo});
}

void TF_BloqueioProducaoDetalheDocumento::Abre(qint64 id)
{
    // Kept even if the record reads no row, so exec and the report still have the id.
    idBloqueio = id;
    platform::Query& q = *Qr_HistBloqueioLoteEntrada;
    // Closed before the parameter is set, so open reads the new record rather than keeping the old
    // rows.
    q.close();
    q.paramByName(QStringLiteral("id_bloqueio_lote_entrada")).setInteger(id);
    q.open();
    Edt_NumeroDocumento->setText(texto("NUMERO_DOCUMENTO"));
    DBMemo1->setPlainText(texto("OBSERVACAO"));
    Lbl_DataBloqueio->setText(texto("DATA_BLOQUEIO"));
    Lbl_UsuarioBloqueio->setText(texto("USUARIO_BLOQUEIO"));
    Lbl_SetorBloqueador->setText(texto("DESCRICAO_SETOR_BLOQUEADOR"));
    Lbl_MotivoBloqueador->setText(texto("DESCRICAO_MOTIVO_BLOQUEADOR"));
    DBMemo2->setPlainText(texto("PARECER_DESBLOQUEIO"));
}

QString TF_BloqueioProducaoDetalheDocumento::texto(const char* campo) const
{
    // A record released meanwhile reads as no row: nothing to show.
    const platform::Query& q = *Qr_HistBloqueioLoteEntrada;
    return q.active() && !q.isEmpty() ? TextoValor(q.fieldValue(QString::fromLatin1(campo))) : QString();
}

void TF_BloqueioProducaoDetalheDocumento::FormShow()
{
    // Desbloquear is hidden only for a blocking operation. The label list is closed on every show
    // and reopened only for Desbloqueio, so other operations show an empty grid.
    B_Desbloqueio->setVisible(V_TipoOperacao != Operacao::Bloqueio);
    Qr_Lote_Entrada->close();
    if (V_TipoOperacao == Operacao::Desbloqueio) {
        // A document may hold thousands of labels.
        const platform::WaitCursor ampulheta;
        Qr_Lote_Entrada->open();
    }
    Edt_SetorResponsavel->setFocus();
}

void TF_BloqueioProducaoDetalheDocumento::Qr_Lote_EntradaBeforeOpen()
{
    platform::Param& p = Qr_Lote_Entrada->paramByName(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"));
    // Without a record row the parameter is bound to null, not to a stale id.
    if (Qr_HistBloqueioLoteEntrada->active() && !Qr_HistBloqueioLoteEntrada->isEmpty())
        p.setInteger(Qr_HistBloqueioLoteEntrada->asInteger(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")));
    else
        p.setNull();
}

void TF_BloqueioProducaoDetalheDocumento::btnSetorResponsavelClick()
{
    m_campos->AbrePesquisaCampo(btnSetorResponsavel);
}

void TF_BloqueioProducaoDetalheDocumento::btnMotivoBloqueioClick()
{
    m_campos->AbrePesquisaCampo(btnMotivoBloqueio);
}

void TF_BloqueioProducaoDetalheDocumento::Edt_SetorResponsavelExit()
{
    // Zeroed first, so that if the lookup does not return, no id from an earlier code remains.
    idSetor = 0;
    idSetor = SaiSetorResponsavel(Edt_SetorResponsavel, Lbl_SetorResponsavel, QString());
}

void TF_BloqueioProducaoDetalheDocumento::Edt_MotivoBloqueioExit()
{
    idMotivo = 0;
    // The motive is checked with the "Motivo Desbloqueio" caption against motives of kind
    // V_TipoOperacao.
    idMotivo = SaiMotivo(Edt_MotivoBloqueio, Lbl_MotivoBloqueio, QString(),
                         QStringLiteral("Motivo Desbloqueio"), V_TipoOperacao);
}

void TF_BloqueioProducaoDetalheDocumento::Edt_SetorResponsavelKeyDown(int key)
{
    m_campos->TeclaCampo(Edt_SetorResponsavel, key);
}

void TF_BloqueioProducaoDetalheDocumento::Edt_MotivoBloqueioKeyDown(int key)
{
    m_campos->TeclaCampo(Edt_MotivoBloqueio, key);
}

void TF_BloqueioProducaoDetalheDocumento::ValidaDesbloqueio(const AvisosDesbloqueio& avisos)
{
    // Each refusal warns, puts focus on the field when it can take it, and ends the command, so no
    // later check or write runs.
    auto recusa = [](const QString& aviso, QWidget* campo) {
        Dialogs::current().warning(aviso);
        if (campo->isEnabled() && campo->isVisible()) campo->setFocus();
        platform::abortSilently();
    };
    // The own-release refusal comes first. Its "field" is the Desbloquear button, which exec
    // disabled, so focus is skipped.
    if (liberacaoPropria) recusa(m_avisoLiberacaoPropria, B_Desbloqueio);
    // A value of 0 counts as no sector given. The exit rule then runs again, so a code typed
    // without leaving the field is checked as well.
    if (Edt_SetorResponsavel->value() == 0) recusa(avisos.setor, Edt_SetorResponsavel);
    Edt_SetorResponsavelExit();
    if (Edt_MotivoBloqueio->value() == 0) recusa(avisos.motivo, Edt_MotivoBloqueio);
    Edt_MotivoBloqueioExit();
    // Trimmed before counting: "  ok  " has length 2.
    const QString parecer = DBMemo2->toPlainText().trimmed();
    if (parecer.isEmpty()) recusa(avisos.parecerVazio, DBMemo2);
    // An empty opinion already stopped with its own message above. For the rest, exactly 10
    // characters is refused and 11 is accepted.
    if (parecer.size() <= 10) recusa(avisos.parecerCurto, DBMemo2);
}

bool TF_BloqueioProducaoDetalheDocumento::Grava(OperacaoBloqueio operacao, const QList<qint64>& etiquetas)
{
    // A missing company warns and ends the command before anything is written.
    if (V_CodigoEmpresa <= 0) {
        Dialogs::current().warning(QStringLiteral("Atenção! Informe o campo Empresa!"));
        platform::abortSilently();
    }
    EntradaBloqueio entrada;
    entrada.operacao = operacao;
    entrada.empresa = V_CodigoEmpresa;
    entrada.setor = idSetor;
    entrada.motivo = idMotivo;
    // The document number is the record's own, read-only field. The observation is the opinion as
    // typed, untrimmed.
    entrada.documento = Edt_NumeroDocumento->text();
    entrada.observacao = DBMemo2->toPlainText();
    entrada.chaves = etiquetas;
    // The block record the write applies to, as set by Abre.
    entrada.registro = idBloqueio;
    // The command rolls back whole on failure: nothing of the release is left.
    return GravaBloqueio(entrada, resultado, QStringLiteral("Falha ao gravar dados do Bloqueio!"));
}

// The document release sends no keys: it applies to the record itself.
void TF_BloqueioProducaoDetalheDocumento::B_DesbloqueioClick()
{
    ValidaDesbloqueio(
        {QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário informar o campo \"Setor Responsável\"."),
         QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário informar o campo \"Motivo Desbloqueio\"."),
         QStringLiteral(
             "OPERAÇÃO NÃO PERMITIDA! Para realizar o Desbloqueio, é necessário informar o Parecer!."),
         QStringLiteral(
             "OPERAÇÃO NÃO PERMITIDA! Para realizar o Desbloqueio, é necessário informar o Parecer com "
             "valor maior que 10 caracteres!.")});
    // A failed write closes the dialog as Rejected after Grava's error message.
    if (!Grava(OperacaoBloqueio::LiberacaoDocumento, {})) {
        done(QDialog::Rejected);
        return;
    }
    // The screen's list is refreshed either way: the document is no longer open.
    if (resultado.registro == 0)
        Dialogs::current().information(QStringLiteral(
            "Nenhuma etiqueta foi desbloqueada: o documento já foi desbloqueado por outro usuário."));
    done(QDialog::Accepted);
}

int TF_BloqueioProducaoDetalheDocumento::exec()
{
    // Reset on every exec, so a reused dialog does not keep an earlier refusal.
    liberacaoPropria = false;
    // A record no longer shown (released meanwhile) has nothing left to release.
    const bool registro = Qr_HistBloqueioLoteEntrada->active() && !Qr_HistBloqueioLoteEntrada->isEmpty();
    // The check runs only for a release, with a record row read and four-eyes release on.
    if (V_TipoOperacao != Operacao::Bloqueio && registro && LiberacaoQuatroOlhos()) {
        // The return dialog is checked as a partial release, the plain one as a document release.
        const OperacaoBloqueio operacao =
            m_devolucao ? OperacaoBloqueio::LiberacaoParcial : OperacaoBloqueio::LiberacaoDocumento;
        const BloqueiosProprios proprios =
            LeBloqueiosProprios(platform::Database::byAlias(AliasBanco).session(), operacao, {}, idBloqueio);
        if (!proprios.proprios.isEmpty()) {
            // The detail still shows the block and its labels; only its release belongs to someone else.
            liberacaoPropria = true;
            // Kept so that ValidaDesbloqueio repeats the same text if the release is tried.
            m_avisoLiberacaoPropria = MensagemLiberacaoPropria(proprios, operacao, 1);
            Dialogs::current().warning(m_avisoLiberacaoPropria);
            // The release's fields are disabled and the opinion is made read only. The record, the
            // labels and the report stay available.
            for (QWidget* campo :
                 std::initializer_list<QWidget*>{B_Desbloqueio, Edt_SetorResponsavel, btnSetorResponsavel,
                                                 Edt_MotivoBloqueio, btnMotivoBloqueio})
                campo->setEnabled(false);
            DBMemo2->setReadOnly(true);
            PintaSomenteLeitura(DBMemo2);
            B_Desbloqueio->setToolTip(
                QStringLiteral("Bloqueio feito por você: outro usuário deve desbloquear"));
        }
    }
    return TF_Single_Form5::exec();
}

void TF_BloqueioProducaoDetalheDocumento::B_RelatorioClick()
{
    // Without a record id from Abre (still 0) the button does nothing.
    if (idBloqueio > 0) AbreRelatorioBloqueio(this, idBloqueio);
}

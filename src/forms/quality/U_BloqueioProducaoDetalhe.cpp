/*
 * Collects the sector, reason, document number and observation or opinion for a block or a
 * release, checks them, and writes through GravaBloqueio. The caller sets tipoOperacao,
 * V_CodigoEmpresa and V_Chaves after construction and then calls exec. FormShow relabels the
 * dialog for that operation. The button validates the fields and writes, then reports any keys
 * skipped by the write. The dialog closes Accepted only when the write succeeded, leaving
 * resultado for the caller to read.
 */
#include <forms/quality/U_BloqueioProducaoDetalhe.h>

#include <data/AliasBanco.h>
#include <forms/common/ControleCampoCodigo.h>
#include <forms/common/Icones.h>
#include <forms/quality/GravaBloqueio.h>
#include <platform/core/SilentAbort.h>
#include <platform/db/Database.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QSet>
#include <QStyle>

#include "ui_U_BloqueioProducaoDetalhe.h"

using platform::Dialogs;

TF_BloqueioProducaoDetalhe::TF_BloqueioProducaoDetalhe(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_BloqueioProducaoDetalhe"));
    setWindowTitle(QStringLiteral("Bloquear Produção"));
    setWindowModality(Qt::ApplicationModal);
    resize(620, 360);
    // One button serves both block and release; FormShow changes its caption, icon and tooltip to
    // match tipoOperacao.
    B_Bloquear = AdicionaBotao(QStringLiteral("B_Bloquear"), QStringLiteral("&Bloquear"),
                               QStringLiteral("Bloquear Produção"), Icone(QStringLiteral("bloquear")), 90);
    connect(B_Bloquear, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducaoDetalhe::B_BloquearClick));

    auto* corpo = new QWidget(Corpo);
    Ui::BloqueioProducaoDetalhe ui;
    ui.setupUi(corpo);
    CorpoLayout->addWidget(corpo);
    lblSetorResponsavel = ui.lblSetorResponsavel;
    edtSetorResponsavel = ui.edtSetorResponsavel;
    btnSetorResponsavel = ui.btnSetorResponsavel;
    txtSetorResponsavel = ui.txtSetorResponsavel;
    lblMotivoBloqueio = ui.lblMotivoBloqueio;
    edtMotivoBloqueio = ui.edtMotivoBloqueio;
    btnMotivoBloqueio = ui.btnMotivoBloqueio;
    txtMotivoBloqueio = ui.txtMotivoBloqueio;
    Edt_NumeroDocumento = ui.Edt_NumeroDocumento;
    Lbl_ObservacaoParecer = ui.Lbl_ObservacaoParecer;
    Memo_Observacao = ui.Memo_Observacao;
    LimitaTexto(Memo_Observacao, 2000);

    m_campos = new ControleCampoCodigo(this);
    RegistraCamposCodigo();
    FormCreate();
}

void TF_BloqueioProducaoDetalhe::FormCreate()
{
    TF_Single_Form5::FormCreate();
    // Bloqueio is only the default; the caller overwrites tipoOperacao after construction, which
    // is why captions are set in FormShow rather than here.
    tipoOperacao = OperacaoBloqueio::Bloqueio;
}

void TF_BloqueioProducaoDetalhe::FormShow()
{
    const bool bloqueio = tipoOperacao == OperacaoBloqueio::Bloqueio;
    setWindowTitle(bloqueio ? QStringLiteral("Bloquear Produção") : QStringLiteral("Desbloquear Produção"));
    B_Bloquear->setText(bloqueio ? QStringLiteral("&Bloquear") : QStringLiteral("Des&bloquear"));
    B_Bloquear->setIcon(Icone(bloqueio ? QStringLiteral("bloquear") : QStringLiteral("desbloquear")));
    B_Bloquear->setToolTip(bloqueio ? QStringLiteral("Bloquear Produção")
                                    : QStringLiteral("Desbloquear Produção"));
    lblMotivoBloqueio->setText(bloqueio ? QStringLiteral("Motivo Bloqueio")
                                        : QStringLiteral("Motivo Desbloqueio"));
    Lbl_ObservacaoParecer->setText(bloqueio ? QStringLiteral("Observação") : QStringLiteral("Parecer"));
    // The document number can be typed only for a block; on a release it is greyed with the button
    // colour and holds whatever the caller put there.
    Edt_NumeroDocumento->setEnabled(bloqueio);
    QPalette p = Edt_NumeroDocumento->palette();
    p.setColor(QPalette::Base,
               bloqueio ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    Edt_NumeroDocumento->setPalette(p);
    edtSetorResponsavel->setFocus();
}

void TF_BloqueioProducaoDetalhe::btnClick(QWidget* sender)
{
    m_campos->AbrePesquisaCampo(sender);
}

void TF_BloqueioProducaoDetalhe::edtExit(QWidget* sender)
{
    // validou keeps only the result of the latest edtExit; ValidaCampos reads it right after each
    // call, so a check must follow its own field's edtExit.
    validou = m_campos->ResolveCodigoCampo(sender);
}

void TF_BloqueioProducaoDetalhe::edtKeyDown(QWidget* sender, int key)
{
    m_campos->TeclaCampo(sender, key);
}

// Each failed check warns and aborts silently, so B_BloquearClick never reaches the write; the
// first failing check is the only one the operator sees.
void TF_BloqueioProducaoDetalhe::ValidaCampos()
{
    auto recusa = [](const QString& texto) {
        Dialogs::current().warning(texto);
        platform::abortSilently();
    };
    edtExit(edtSetorResponsavel);
    if (!validou)
        recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário informar um Setor Responsável Válido. "
                              "Por favor verifique."));
    edtExit(edtMotivoBloqueio);
    if (!validou)
        recusa(QStringLiteral(
            "OPERAÇÃO NÃO PERMITIDA! É necessário informar um Motivo Válido. Por favor verifique."));
    if (tipoOperacao == OperacaoBloqueio::Bloqueio) {
        if (Edt_NumeroDocumento->text().trimmed().isEmpty())
            recusa(QStringLiteral(
                "OPERAÇÃO NÃO PERMITIDA! É necessário informar o campo \"Número Documento\"."));
    } else {
        const QString parecer = Memo_Observacao->toPlainText().trimmed();
        if (parecer.isEmpty())
            recusa(QStringLiteral(
                "OPERAÇÃO NÃO PERMITIDA! Para realizar o Desbloqueio, é necessário informar o Parecer!."));
        // Counted after trimming: an opinion of exactly 10 characters is refused, one of 11
        // passes.
        if (parecer.size() <= 10)
            recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Para realizar o Desbloqueio, é necessário "
                                  "informar o Parecer com valor "
                                  "maior que 10 caracteres!."));
    }
}

void TF_BloqueioProducaoDetalhe::B_BloquearClick()
{
    ValidaCampos();
    const bool bloqueio = tipoOperacao == OperacaoBloqueio::Bloqueio;
    EntradaBloqueio entrada;
    entrada.operacao = tipoOperacao;
    entrada.empresa = V_CodigoEmpresa;
    entrada.setor = idSetor;
    entrada.motivo = idMotivo;
    entrada.documento = Edt_NumeroDocumento->text();
    entrada.observacao = Memo_Observacao->toPlainText();
    entrada.chaves = V_Chaves;
    // GravaBloqueio reports success and fills resultado; the failure text names the operation
    // being attempted.
    const bool gravou =
        GravaBloqueio(entrada, resultado,
                      QStringLiteral("Falha ao ") +
                          (bloqueio ? QStringLiteral("Bloquear") : QStringLiteral("Desbloquear")) +
                          QStringLiteral(" os Produtos da Produção!"));
    // Only a successful write that skipped keys is explained here. For example, a block with
    // gravadas 3 and ignoradas 2 shows "3 etiqueta(s) bloqueada(s). As demais 2 ...", while
    // gravadas 0 gets the "Nenhuma" message instead.
    if (gravou && resultado.ignoradas > 0) {
        if (bloqueio && resultado.gravadas == 0)
            Dialogs::current().information(
                QStringLiteral("Nenhuma etiqueta foi bloqueada: todas as etiquetas "
                               "selecionadas já foram bloqueadas por outro usuário."));
        else if (bloqueio)
            Dialogs::current().information(
                QStringLiteral(
                    "%1 etiqueta(s) bloqueada(s). As demais %2 já foram bloqueadas por outro usuário.")
                    .arg(resultado.gravadas)
                    .arg(resultado.ignoradas));
        else if (resultado.gravadas == 0)
            Dialogs::current().information(
                QStringLiteral("Nenhuma etiqueta foi desbloqueada: todas as etiquetas selecionadas já foram "
                               "desbloqueadas ou bloqueadas com documento por outro usuário."));
        else
            Dialogs::current().information(
                QStringLiteral("%1 etiqueta(s) desbloqueada(s). As demais %2 já foram "
                               "desbloqueadas ou bloqueadas com documento por outro "
                               "usuário.")
                    .arg(resultado.gravadas)
                    .arg(resultado.ignoradas));
    }
    // The calling screen shows resultado and refreshes only on Accepted, so a failed write leaves
    // the screen untouched.
    done(gravou ? QDialog::Accepted : QDialog::Rejected);
}

int TF_BloqueioProducaoDetalhe::exec()
{
    // Four-eyes: the whole selection is refused when it holds any of the user's own holds, not quietly cut
    // down to the others; the operator unticks his own and releases the rest knowingly. The block command
    // makes the same test inside its write.
    if (tipoOperacao != OperacaoBloqueio::Bloqueio && LiberacaoQuatroOlhos()) {
        // The test runs before the dialog is shown, so the operator is not asked for a sector,
        // reason and opinion on a selection that would be refused anyway.
        const BloqueiosProprios proprios =
            LeBloqueiosProprios(platform::Database::byAlias(AliasBanco).session(), tipoOperacao, V_Chaves, 0);
        if (!proprios.proprios.isEmpty()) {
            // The message counts distinct keys: with V_Chaves {7, 7, 9} it is told 2.
            const QSet<qint64> entregues(V_Chaves.cbegin(), V_Chaves.cend());
            Dialogs::current().warning(MensagemLiberacaoPropria(proprios, tipoOperacao, entregues.size()));
            // Rejected without showing the form, so the caller neither reports a write nor
            // refreshes.
            return QDialog::Rejected;
        }
    }
    return TF_Single_Form5::exec();
}

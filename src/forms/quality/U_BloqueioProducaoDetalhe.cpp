#include <forms/quality/U_BloqueioProducaoDetalhe.h>

#include <forms/quality/U_BloqueioProducaoSQL.h>

#include <forms/common/ControleCampoCodigo.h>
#include <platform/core/Exception.h>
#include <platform/core/SilentAbort.h>
#include <platform/db/Database.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QStyle>

#include "ui_U_BloqueioProducaoDetalhe.h"

using platform::Dialogs;
using namespace BloqueioSQL;

TF_BloqueioProducaoDetalhe::TF_BloqueioProducaoDetalhe(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_BloqueioProducaoDetalhe"));
    setWindowTitle(QStringLiteral("Bloquear Produção"));
    setWindowModality(Qt::ApplicationModal);
    resize(620, 360);
    B_Bloquear = AdicionaBotao(QStringLiteral("B_Bloquear"), QStringLiteral("&Bloquear"),
                               QStringLiteral("Bloquear Produção"),
                               style()->standardIcon(QStyle::SP_DialogApplyButton), 90);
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
    // At most 2000 characters, as the column holds.
    connect(Memo_Observacao, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = Memo_Observacao->toPlainText();
        if (t.size() > 2000) {
            const QSignalBlocker bloqueio(Memo_Observacao);
            Memo_Observacao->setPlainText(t.left(2000));
            QTextCursor c = Memo_Observacao->textCursor();
            c.movePosition(QTextCursor::End);
            Memo_Observacao->setTextCursor(c);
        }
    });

    Q_ExecutaBloqueioDesbloqueio = new platform::Query(this);
    Q_Transacao = new platform::Query(this, QStringLiteral("data_base"));
    Q_Transacao->setSql({QStringLiteral("SELECT 1 FROM DUAL")});
    m_campos = new ControleCampoCodigo(this);
    RegistraCamposCodigo();
    FormCreate();
}

void TF_BloqueioProducaoDetalhe::FormCreate()
{
    TF_Single_Form5::FormCreate();
    tipoOperacao = QStringLiteral("B");
}

void TF_BloqueioProducaoDetalhe::FormShow()
{
    const bool bloqueio = tipoOperacao == QStringLiteral("B");
    setWindowTitle(bloqueio ? QStringLiteral("Bloquear Produção") : QStringLiteral("Desbloquear Produção"));
    B_Bloquear->setText(bloqueio ? QStringLiteral("&Bloquear") : QStringLiteral("Des&bloquear"));
    B_Bloquear->setToolTip(bloqueio ? QStringLiteral("Bloquear Produção")
                                    : QStringLiteral("Desbloquear Produção"));
    lblMotivoBloqueio->setText(bloqueio ? QStringLiteral("Motivo Bloqueio")
                                        : QStringLiteral("Motivo Desbloqueio"));
    Lbl_ObservacaoParecer->setText(bloqueio ? QStringLiteral("Observação") : QStringLiteral("Parecer"));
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
    validou = m_campos->ResolveCodigoCampo(sender);
}

void TF_BloqueioProducaoDetalhe::edtKeyDown(QWidget* sender, int key)
{
    m_campos->TeclaCampo(sender, key);
}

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
    if (tipoOperacao == QStringLiteral("B")) {
        if (Edt_NumeroDocumento->text().trimmed().isEmpty())
            recusa(QStringLiteral(
                "OPERAÇÃO NÃO PERMITIDA! É necessário informar o campo \"Número Documento\"."));
    } else {
        const QString parecer = Memo_Observacao->toPlainText().trimmed();
        if (parecer.isEmpty())
            recusa(QStringLiteral(
                "OPERAÇÃO NÃO PERMITIDA! Para realizar o Desbloqueio, é necessário informar o Parecer!."));
        if (parecer.size() <= 10)
            recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Para realizar o Desbloqueio, é necessário "
                                  "informar o Parecer com valor "
                                  "maior que 10 caracteres!."));
    }
}

void TF_BloqueioProducaoDetalhe::B_BloquearClick()
{
    ValidaCampos();
    const bool bloqueio = tipoOperacao == QStringLiteral("B");
    bool gravou = false;
    QString aviso;
    Q_Transacao->open();
    platform::Database& db = platform::Database::byAlias(QStringLiteral("Data_Base"));
    try {
        platform::Transaction transacao(db);
        Grava();
        transacao.commit();
        gravou = true;
    } catch (const platform::SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        const auto* nosso = dynamic_cast<const platform::Exception*>(&e);
        Dialogs::current().error(QStringLiteral("Falha ao ") +
                                 (bloqueio ? QStringLiteral("Bloquear") : QStringLiteral("Desbloquear")) +
                                 QStringLiteral(" os Produtos da Produção!") + QStringLiteral("\n") +
                                 (nosso ? nosso->message() : QString::fromUtf8(e.what())));
        // The transaction rolled back when it left its scope.
    }
    Q_Transacao->close();
    if (gravou && bloqueio && etiquetasGravadas == 0)
        Dialogs::current().information(QStringLiteral("Nenhuma etiqueta foi bloqueada: todas as etiquetas "
                                                      "selecionadas já foram bloqueadas por outro usuário."));
    else if (gravou && bloqueio && etiquetasGravadas < etiquetasSelecionadas)
        Dialogs::current().information(
            QStringLiteral("%1 etiqueta(s) bloqueada(s). As demais %2 já foram bloqueadas por outro usuário.")
                .arg(etiquetasGravadas)
                .arg(etiquetasSelecionadas - etiquetasGravadas));
    done(gravou ? QDialog::Accepted : QDialog::Rejected);
}

void TF_BloqueioProducaoDetalhe::Grava()
{
    platform::Query& q = *Q_ExecutaBloqueioDesbloqueio;
    auto prepara = [&](const char* sql, qint64 registro) {
        q.close();
        q.setText(QString::fromUtf8(sql));
        for (int i = 0; i < q.paramCount(); ++i) {
            platform::Param& p = q.param(i);
            const QString nome = p.name().toUpper();
            if (nome == QStringLiteral("CODIGO_EMPRESA"))
                p.setFloat(V_CodigoEmpresa);
            else if (nome == QStringLiteral("ID_SETOR_INDUSTRIA"))
                p.setInteger(idSetor);
            else if (nome == QStringLiteral("ID_MOTIVO_BLOQUEIO"))
                p.setInteger(idMotivo);
            else if (nome == QStringLiteral("NUMERO_DOCUMENTO"))
                p.setText(Edt_NumeroDocumento->text());
            else if (nome == QStringLiteral("OBSERVACAO_PARECER"))
                p.setText(Memo_Observacao->toPlainText());
            else if (nome == QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"))
                p.setInteger(registro);
        }
    };
    auto valor = [&](const char* sql, qint64 registro) {
        prepara(sql, registro);
        q.open();
        const qint64 v = q.isEmpty() ? 0 : q.fieldValue(0).toLongLong();
        q.close();
        return v;
    };
    auto executa = [&](const char* sql, qint64 registro) {
        prepara(sql, registro);
        return q.execSQL();
    };
    etiquetasGravadas = 0;
    const Operacao operacao = tipoOperacao == QStringLiteral("B") ? Operacao::Bloqueio
                              : V_TipoOperacaoDocumento == 0      ? Operacao::DesbloqueioEtiquetas
                                                                  : Operacao::LiberacaoRegistros;
    const Resultado r = BloqueioSQL::grava(operacao, valor, executa);
    if (operacao == Operacao::Bloqueio) etiquetasSelecionadas = r.selecionadas;
    etiquetasGravadas = r.gravadas;
    q.close();
}

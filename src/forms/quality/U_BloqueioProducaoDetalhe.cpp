#include <forms/quality/U_BloqueioProducaoDetalhe.h>

#include <forms/common/C_PesquisaGlobal5.h>
#include <platform/core/Exception.h>
#include <platform/core/SilentAbort.h>
#include <platform/db/Database.h>
#include <platform/db/Query.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>

using platform::Dialogs;

namespace {

QLabel* legendaNavy(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("QLabel { color: navy; font-weight: bold; }"));
    l->setMinimumWidth(220);
    return l;
}

} // namespace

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

    auto* g = new QGridLayout;
    CorpoLayout->addLayout(g);
    auto codigo = [&](int linha, const QString& sufixo, const QString& caption, QLabel*& rotulo,
                      platform::NumericEdit*& edt, QToolButton*& btn, QLabel*& txt) {
        rotulo = new QLabel(caption, Corpo);
        edt = new platform::NumericEdit(Corpo);
        edt->setObjectName(QStringLiteral("edt") + sufixo);
        edt->setFixedWidth(80);
        btn = new QToolButton(Corpo);
        btn->setObjectName(QStringLiteral("btn") + sufixo);
        btn->setText(QStringLiteral("..."));
        btn->setAutoRaise(true);
        btn->setFocusPolicy(Qt::NoFocus);
        txt = legendaNavy(Corpo);
        txt->setObjectName(QStringLiteral("txt") + sufixo);
        g->addWidget(rotulo, linha, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(edt);
        h->addWidget(btn);
        h->addWidget(txt, 1);
        g->addLayout(h, linha, 1);
        // The edit's exit and F3 reach eventFilter through the screen's filter of the application's events.
        QToolButton* b = btn;
        connect(b, &QToolButton::clicked, this, [this, b] { platform::runGuarded([&] { btnClick(b); }); });
    };
    codigo(0, QStringLiteral("SetorResponsavel"), QStringLiteral("Setor Responsável"), lblSetorResponsavel,
           edtSetorResponsavel, btnSetorResponsavel, txtSetorResponsavel);
    codigo(1, QStringLiteral("MotivoBloqueio"), QStringLiteral("Motivo Bloqueio"), lblMotivoBloqueio,
           edtMotivoBloqueio, btnMotivoBloqueio, txtMotivoBloqueio);
    g->addWidget(new QLabel(QStringLiteral("Número Documento"), Corpo), 2, 0);
    Edt_NumeroDocumento = new QLineEdit(Corpo);
    Edt_NumeroDocumento->setObjectName(QStringLiteral("Edt_NumeroDocumento"));
    Edt_NumeroDocumento->setMaxLength(100);
    g->addWidget(Edt_NumeroDocumento, 2, 1);
    Lbl_ObservacaoParecer = new QLabel(QStringLiteral("Observação"), Corpo);
    g->addWidget(Lbl_ObservacaoParecer, 3, 0, Qt::AlignTop);
    Memo_Observacao = new QPlainTextEdit(Corpo);
    Memo_Observacao->setObjectName(QStringLiteral("Memo_Observacao"));
    Memo_Observacao->setTabChangesFocus(false);
    Memo_Observacao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    g->addWidget(Memo_Observacao, 3, 1);
    g->setRowStretch(3, 1);
    setTabOrder(edtSetorResponsavel, edtMotivoBloqueio);
    setTabOrder(edtMotivoBloqueio, Edt_NumeroDocumento);
    setTabOrder(Edt_NumeroDocumento, Memo_Observacao);

    FormCreate();
}

void TF_BloqueioProducaoDetalhe::FormCreate()
{
    TF_Single_Form5::FormCreate();
    tipoOperacao = OperacaoBloqueio::Bloqueio;
}

void TF_BloqueioProducaoDetalhe::showEvent(QShowEvent* e)
{
    TF_Single_Form5::showEvent(e);
    if (!m_mostrado) {
        m_mostrado = true;
        platform::runGuarded([this] { FormShow(); });
    }
}

void TF_BloqueioProducaoDetalhe::FormShow()
{
    const bool bloqueio = tipoOperacao == OperacaoBloqueio::Bloqueio;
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

void TF_BloqueioProducaoDetalhe::AbrePesquisaCampo(QWidget* botao, const QString& sql)
{
    if (!botao->isEnabled()) return;
    const QString sufixo = botao->objectName().mid(3);
    auto* edit = findChild<platform::NumericEdit*>(QStringLiteral("edt") + sufixo);
    if (!edit) return;
    edit->setFocus();
    const QVariant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, TF_PesquisaGlobal5::pgWordSearch, QString());
    if (v.isNull()) return;
    edit->setValue(v.toDouble());
    edtExit(edit);
}

void TF_BloqueioProducaoDetalhe::btnClick(QWidget* sender)
{
    // The kind is one of two fixed letters, written as a literal.
    const QString tipo = QString::fromLatin1(LetraOperacao(TipoMotivo(tipoOperacao)));
    if (sender == btnSetorResponsavel)
        AbrePesquisaCampo(
            sender,
            QStringLiteral("SELECT S.CODIGO_SETOR \"Código\", S.DESCRICAO \"Descrição\" "
                           "FROM KELDA_PCP.SETOR_INDUSTRIA S WHERE S.ATIVO = 1 ORDER BY S.CODIGO_SETOR"));
    else if (sender == btnMotivoBloqueio)
        AbrePesquisaCampo(
            sender, QStringLiteral("SELECT M.CODIGO_MOTIVO_BLOQUEIO \"Código\", M.DESCRICAO \"Descrição\" "
                                   "FROM KELDA_PCP.MOTIVO_BLOQUEIO M WHERE M.ATIVO = 1 AND M.TIPO = '%1' "
                                   "ORDER BY M.CODIGO_MOTIVO_BLOQUEIO")
                        .arg(tipo));
}

void TF_BloqueioProducaoDetalhe::edtExit(QWidget* sender)
{
    const QString tipo = QString::fromLatin1(LetraOperacao(TipoMotivo(tipoOperacao)));
    if (sender == edtSetorResponsavel)
        validou =
            ResolveCodigoCampo(sender, QStringLiteral("SELECT S.DESCRICAO, S.ID_SETOR_INDUSTRIA SEQUENCIAL "
                                                      "FROM KELDA_PCP.SETOR_INDUSTRIA S "
                                                      "WHERE S.ATIVO = 1 AND S.CODIGO_SETOR = :CHAVE"));
    else if (sender == edtMotivoBloqueio)
        validou = ResolveCodigoCampo(sender,
                                     QStringLiteral("SELECT M.DESCRICAO, M.ID_MOTIVO_BLOQUEIO SEQUENCIAL "
                                                    "FROM KELDA_PCP.MOTIVO_BLOQUEIO M WHERE M.ATIVO = 1 "
                                                    "AND M.TIPO = '%1' AND M.CODIGO_MOTIVO_BLOQUEIO = :CHAVE")
                                         .arg(tipo));
}

bool TF_BloqueioProducaoDetalhe::ResolveCodigoCampo(QWidget* campo, const QString& sql)
{
    const QString sufixo = campo->objectName().mid(3);
    auto* edit = static_cast<platform::NumericEdit*>(campo);
    auto* legenda = findChild<QLabel*>(QStringLiteral("txt") + sufixo);
    qint64& id = campo == edtSetorResponsavel ? idSetor : idMotivo;
    const QString texto = edit->text().trimmed();
    if (texto.isEmpty() || texto == QStringLiteral("0")) {
        legenda->clear();
        id = 0;
        return false;
    }
    platform::Query q;
    q.setText(sql);
    q.paramByName(QStringLiteral("CHAVE")).setInteger(qint64(edit->value()));
    q.open();
    if (q.isEmpty()) {
        Dialogs::current().warning(QStringLiteral("ATENÇÃO! ") + sufixo + QStringLiteral(" não localizada") +
                                   QStringLiteral(".Por favor verifique."));
        legenda->clear();
        id = 0;
        platform::abortSilently();
    }
    legenda->setText(q.asString(QStringLiteral("DESCRICAO")));
    id = q.asInteger(QStringLiteral("SEQUENCIAL"));
    return true;
}

void TF_BloqueioProducaoDetalhe::edtKeyDown(QWidget* sender, int key)
{
    if (key != Qt::Key_F3) return;
    const QString sufixo = sender->objectName().mid(3);
    try {
        btnClick(findChild<QToolButton*>(QStringLiteral("btn") + sufixo));
    } catch (...) {
        Dialogs::current().error(QStringLiteral("Falha na pesquisa do Campo (") + sufixo +
                                 QStringLiteral(")."));
    }
}

bool TF_BloqueioProducaoDetalhe::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtSetorResponsavel || watched == edtMotivoBloqueio) {
        auto* campo = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                try {
                    edtExit(campo);
                } catch (const platform::SilentAbort&) {
                    QTimer::singleShot(0, campo, [campo] { campo->setFocus(); });
                } catch (const std::exception& e) {
                    platform::applicationExceptionHandler()(e);
                }
            }
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
            platform::runGuarded([&] { edtKeyDown(campo, Qt::Key_F3); });
            return true;
        }
    }
    return TF_Single_Form5::eventFilter(watched, event);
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
    if (tipoOperacao == OperacaoBloqueio::Bloqueio) {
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
    const bool bloqueio = tipoOperacao == OperacaoBloqueio::Bloqueio;
    EntradaBloqueio entrada;
    entrada.operacao = tipoOperacao;
    entrada.empresa = V_CodigoEmpresa;
    entrada.setor = idSetor;
    entrada.motivo = idMotivo;
    entrada.documento = Edt_NumeroDocumento->text();
    entrada.observacao = Memo_Observacao->toPlainText();
    entrada.chaves = V_Chaves;
    bool gravou = false;
    resultado = {};
    try {
        // Reaching the session (it may have to connect) is the write's first step: a failure there
        // is shown and ends the dialog like a failing statement.
        platform::Session& sessao = platform::Database::byAlias(QStringLiteral("Data_Base")).session();
        resultado = ComandoBloqueio(sessao).executa(entrada);
        gravou = true;
    } catch (const platform::SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The command has rolled its transaction back.
        const auto* nosso = dynamic_cast<const platform::Exception*>(&e);
        Dialogs::current().error(QStringLiteral("Falha ao ") +
                                 (bloqueio ? QStringLiteral("Bloquear") : QStringLiteral("Desbloquear")) +
                                 QStringLiteral(" os Produtos da Produção!") + QStringLiteral("\n") +
                                 (nosso ? nosso->message() : QString::fromUtf8(e.what())));
    }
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
    done(gravou ? QDialog::Accepted : QDialog::Rejected);
}

/*
 * Builds and runs the module's modal error dialog. Translate logs each escaped exception's raw
 * text. A message containing CTB_ONLINE goes to the accounting-inconsistency screen; any other is
 * shown through Mostra as the text MensagemErro makes of it. Messages that arrive while one is on
 * screen wait in m_pendentes and are shown in turn once the running exec returns. The raw text
 * stays in sMensagemTecnica so the context menu can copy both versions.
 */
#include <forms/common/U_Erro.h>

#include <forms/common/U_ProcessarContabilizacaoInconsistencia.h>

#include <data/U_Inconsistencia.h>
#include <platform/core/Exception.h>
#include <platform/core/Log.h>
#include <platform/db/Query.h>
#include <platform/widgets/EventGuard.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

// Starts null; nothing in this file creates the dialog or assigns it.
TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    // Frameless, so the navy border drawn by Image1 is the only frame the dialog has.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(480, 240);

    Image1 = new QLabel(this); // background picture: the dialog's white face with a navy frame
    Image1->setGeometry(0, 0, 480, 240);
    Image1->setStyleSheet(QStringLiteral("border: 2px solid navy; background: white;"));
    // Image1 sits outside the layout, with a geometry set to the initial 480×240; lower() keeps it
    // beneath every other child.
    Image1->lower();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    auto* topo = new QHBoxLayout;
    Image2 = new QLabel(this);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    topo->addWidget(Image2, 0, Qt::AlignTop);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; background: transparent; }"));
    topo->addWidget(Memo1, 1);
    layout->addLayout(topo, 1);

    SpeedButton1 = new QPushButton(QStringLiteral("&OK"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(QStringLiteral("QPushButton { color: navy; font-weight: bold; }"));
    layout->addWidget(SpeedButton1, 0, Qt::AlignHCenter);
    connect(SpeedButton1, &QPushButton::clicked, this, platform::guarded(this, &TF_Erro::SpeedButton1Click));

    PopupMenu1 = new QMenu(this);
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    // Scopes Return to the widget the action is added to, Memo1. Mostra focuses the memo before
    // exec, so the key works as soon as the dialog appears.
    Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Memo1->addAction(Fechar1); // Enter in the memo closes the dialog
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, hence the mapping from
    // the viewport rather than from Memo1.
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(at)); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            platform::guarded(this, &TF_Erro::Copiarinformaestcnicas1Click));
    connect(Fechar1, &QAction::triggered, this, platform::guarded(this, &TF_Erro::SpeedButton1Click));
}

void TF_Erro::SpeedButton1Click()
{
    // Ends the exec running in Mostra, which lets Translate go on to the next queued message.
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    // Each entry, the last included, is followed by "\r\n": the shown text, a blank line, the
    // technical heading, then the raw message.
    const QStringList linhas{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(),
                             QString(), QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString texto;
    for (const QString& l : linhas)
        texto += l + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(texto);
}

void TF_Erro::Translate(QObject* Sender, const std::exception& E)
{
    Q_UNUSED(Sender);
    const QString mensagem = platform::messageOf(E);
    // The raw text, as "Copiar informações técnicas" would give it: what support asks the operator for.
    qCWarning(platform::qcErro).noquote() << QStringLiteral("mensagem técnica: ") + mensagem;
    // Checked before the queue, so these messages are never queued; they open the inconsistency
    // screen even while the dialog is up.
    if (mensagem.contains(QStringLiteral("CTB_ONLINE"))) {
        ContabilizacaoOnline();
        return;
    }
    if (m_mostrando) {
        // The dialog is modal and already up: this message waits its turn.
        m_pendentes << mensagem;
        return;
    }
    // Only the outermost call drains the queue. A nested Translate, reached from the event loop
    // inside exec, only appends. Messages then show one after another in arrival order.
    Mostra(mensagem);
    while (!m_pendentes.isEmpty())
        Mostra(m_pendentes.takeFirst());
}

void TF_Erro::Mostra(const QString& mensagem)
{
    // Replaced for every message shown, so the copy always carries the raw text of the message on
    // screen.
    sMensagemTecnica = mensagem;
    Memo1->setPlainText(MensagemErro(mensagem));
    qCInfo(platform::qcErro).noquote() << QStringLiteral("mostrado ao operador: ") + Memo1->toPlainText();
    m_mostrando = true;
    // Resets m_mostrando however Mostra leaves, exec raising included, so later messages are not
    // queued with nothing left to show them.
    struct Fim
    {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{m_mostrando};
    Memo1->setFocus();
    exec();
}

// The screen is created, its query closed and reopened so it reads the current rows, and it is
// shown only when rows exist. Any failure is held until the screen is deleted, the global cleared
// and ZeraInconsistencia run, then raised again.
void TF_Erro::ContabilizacaoOnline()
{
    GravaInconsistencia();
    std::exception_ptr falha;
    // Cleared before the try: if the constructor throws, the delete below acts on null and does
    // nothing.
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    try {
        F_ProcessarContabilizacaoInconsistencia = new TF_ProcessarContabilizacaoInconsistencia;
        F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->close();
        F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->open();
        if (!F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->isEmpty())
            F_ProcessarContabilizacaoInconsistencia->exec();
    } catch (...) {
        falha = std::current_exception();
    }
    delete F_ProcessarContabilizacaoInconsistencia;
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    ZeraInconsistencia();
    if (falha) std::rethrow_exception(falha);
}

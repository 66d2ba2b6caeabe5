/*
 * Builds the large alert box: a sunken panel with two red captions and three buttons that the
 * caller shows or hides. The error sound plays in showEvent, so it sounds each time the box is
 * shown. "Sim" and "OK" accept the dialog; "Não", Esc and closing the window reject it. Each path
 * sets `resultado` before closing, and callers read that field rather than exec's return.
 */
#include <forms/common/U_ImpressaoEtiquetasMensagem.h>

#include <platform/db/InstallationSettings.h>
#include <platform/widgets/EventGuard.h>

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TF_ImpressaoEtiquetasMensagem* F_ImpressaoEtiquetasMensagem = nullptr;

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasMensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(640, 300);
    // Read once, at construction; a dialog already built keeps the path it read. When the setting
    // is missing, the literal path given here is used.
    PlayerErro = platform::InstallationSettings::value(QStringLiteral("alert_sound"),
                                                       QStringLiteral("C:\\Work\\Erro.wav"));

    const QString vermelho =
        QStringLiteral("color: rgb(191, 0, 0); font-family: 'Times New Roman'; font-weight: bold;");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setLineWidth(4);
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    // The panel is filled with the palette's AlternateBase colour instead of the window colour.
    pal.setColor(QPalette::Window, pal.color(QPalette::AlternateBase));
    Panel1->setPalette(pal);
    layout->addWidget(Panel1);

    auto* inner = new QVBoxLayout(Panel1);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setStyleSheet(vermelho + QStringLiteral(" font-size: 24px;"));
    inner->addWidget(Label1);
    Panel1Caption = new QLabel(Panel1);
    Panel1Caption->setAlignment(Qt::AlignCenter);
    Panel1Caption->setWordWrap(true);
    Panel1Caption->setStyleSheet(vermelho + QStringLiteral(" font-size: 21px;"));
    inner->addWidget(Panel1Caption, 1);

    auto* botoes = new QHBoxLayout;
    SpeedButton2 = new QPushButton(QStringLiteral("&Sim"), Panel1);
    SpeedButton1 = new QPushButton(QStringLiteral("&OK"), Panel1);
    SpeedButton3 = new QPushButton(QStringLiteral("&Não"), Panel1);
    for (QPushButton* b : {SpeedButton2, SpeedButton1, SpeedButton3}) {
        b->setMinimumSize(110, 36);
        // None of the buttons becomes the default when focused, so Return does not answer the
        // question by itself.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    inner->addLayout(botoes);
    connect(SpeedButton2, &QPushButton::clicked, this,
            platform::guarded(this, &TF_ImpressaoEtiquetasMensagem::SpeedButton2Click));
    connect(SpeedButton1, &QPushButton::clicked, this,
            platform::guarded(this, &TF_ImpressaoEtiquetasMensagem::BitBtn1Click));
    connect(SpeedButton3, &QPushButton::clicked, this,
            platform::guarded(this, &TF_ImpressaoEtiquetasMensagem::SpeedButton3Click));

    PopupMenu1 = new QMenu(this);
    No2 = PopupMenu1->addAction(QStringLiteral("&Não"));
    No2->setVisible(false);
    No2->setShortcut(QKeySequence(Qt::Key_Escape));
    No2->setShortcutContext(Qt::WindowShortcut);
    addAction(No2); // Esc answers "Não" even when that button is hidden
    connect(No2, &QAction::triggered, this,
            platform::guarded(this, &TF_ImpressaoEtiquetasMensagem::SpeedButton3Click));
}

void TF_ImpressaoEtiquetasMensagem::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormShow runs after the base class has handled the show, so the sound starts with the window
    // already up.
    platform::runGuarded([this] { FormShow(); });
}

void TF_ImpressaoEtiquetasMensagem::FormShow()
{
    SomErro();
}

void TF_ImpressaoEtiquetasMensagem::SomErro()
{
    try {
        // Records whether a sound file played or the beep went out; an exception from play leaves
        // the previous value.
        ultimoSom = platform::AlertSound::play(PlayerErro);
    } catch (...) {
        // A failing sound never stops the alert.
    }
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton2Click()
{
    if (QWidget* f = focusWidget()) f->clearFocus();
    resultado = 6;
    done(QDialog::Accepted);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton3Click()
{
    if (QWidget* f = focusWidget()) f->clearFocus();
    resultado = 7;
    // Rejected, so exec returns QDialog::Rejected while `resultado` holds 7.
    done(QDialog::Rejected);
}

void TF_ImpressaoEtiquetasMensagem::BitBtn1Click()
{
    resultado = 1;
    done(QDialog::Accepted);
}

void TF_ImpressaoEtiquetasMensagem::reject()
{
    // Esc and closing the window reach this override. Routing them through SpeedButton3Click sets
    // `resultado` to 7. That method calls done(Rejected) itself, so QDialog::reject is not needed.
    platform::runGuarded([this] { SpeedButton3Click(); });
}

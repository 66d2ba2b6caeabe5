/*
 * Builds the frame shared by the module's screens: a dialog painted with the button face, with a
 * white toolbar band on top and a body widget below it that fills the rest of the height. The band
 * stacks a 5-pixel spacer, the toolbar and a sunken bevel line. AjustaBarra later makes the
 * toolbar and the band taller together when taller buttons are added, and never makes them
 * shorter.
 */
#include <forms/common/C_Global_Form5.h>

#include <QFrame>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    // Only the title, system menu and close-button hints are set, so the window gets no minimise
    // or maximise hint.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The window's background takes the palette's button colour, so every screen has the button
    // face behind its controls.
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel_ToolBar = new QWidget(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    // The band's height is fixed, so the body never takes height from it; AjustaBarra is the only
    // place that changes it.
    Panel_ToolBar->setFixedHeight(37);
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    auto* band = new QVBoxLayout(Panel_ToolBar);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);

    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setFixedHeight(5);
    band->addWidget(Panel_TopToolBar);

    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(30);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(20, 20));
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; spacing: 0px; }"));
    Panel_Separator_1 = new QWidget(ToolBar1);
    Panel_Separator_1->setFixedWidth(1);
    ToolBar1->addWidget(Panel_Separator_1);
    band->addWidget(ToolBar1);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setLineWidth(1);
    Bevel_Panel->setMidLineWidth(1);
    Bevel_Panel->setFixedHeight(3);
    // The stretch sits between the toolbar and the bevel, so in a band taller than its contents
    // the bevel stays on the bottom edge.
    band->addStretch(1);
    band->addWidget(Bevel_Panel);
    outer->addWidget(Panel_ToolBar);

    Corpo = new QWidget(this);
    Corpo->setObjectName(QStringLiteral("Corpo"));
    CorpoLayout = new QVBoxLayout(Corpo);
    CorpoLayout->setContentsMargins(4, 4, 4, 4);
    // Stretch factor 1: the body takes all the height left under the band.
    outer->addWidget(Corpo, 1);
}

void TF_Global_Form5::AjustaBarra(int alturaBotoes)
{
    // The toolbar keeps a pixel above and below its buttons; the band adds its spacer and its bevel.
    const int barra = std::max(30, alturaBotoes + 2);
    // Returns early when the toolbar is already tall enough and the band holds spacer, toolbar and
    // bevel, so the heights only grow. Example: buttons 40 high give barra = max(30, 42) = 42, so
    // the toolbar becomes 42 and the band max(37, 50) = 50; buttons 20 high give barra = 30.
    if (barra <= ToolBar1->height() && Panel_ToolBar->height() >= barra + 5 + 3) return;
    ToolBar1->setFixedHeight(barra);
    Panel_ToolBar->setFixedHeight(std::max(37, 5 + barra + 3));
}

#pragma once

#include <QDialog>

class QFrame;
class QToolBar;
class QVBoxLayout;
class QWidget;

// The frame every screen of the module derives from: a white toolbar band at the top and the body
// below it. Descendants add their command buttons to ToolBar1 and their controls to Corpo.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);

    QWidget* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QWidget* Panel_Separator_1;
    QFrame* Bevel_Panel;
    // Grows the band to hold toolbar buttons `alturaBotoes` pixels high, glyph and caption whole; it never
    // shrinks below its design height.
    void AjustaBarra(int alturaBotoes);

    // The area under the toolbar band; its layout is the screen's to fill.
    QWidget* Corpo;
    QVBoxLayout* CorpoLayout;
};

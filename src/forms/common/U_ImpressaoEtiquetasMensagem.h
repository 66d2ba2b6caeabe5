#pragma once

#include <platform/widgets/AlertSound.h>

#include <QDialog>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

// The shop floor's large alert box. The caller sets the upper text (Label1) and the main message
// (Panel1's caption), chooses the buttons by showing or hiding them, shows it modally and reads
// `resultado`: 6 "Sim", 7 "Não" (also Esc), 1 "OK". The error sound plays on every show.
class TF_ImpressaoEtiquetasMensagem : public QDialog
{
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasMensagem(QWidget* owner = nullptr);

    int resultado = 0;
    QFrame* Panel1;
    QLabel* Panel1Caption; // the panel's caption: the main message
    QLabel* Label1;
    QPushButton* SpeedButton2; // "&Sim"
    QPushButton* SpeedButton1; // "&OK"
    QPushButton* SpeedButton3; // "&Não"
    QMenu* PopupMenu1;
    QAction* No2;
    // The sound file played by SomErro (installation setting alert_sound).
    QString PlayerErro;

    void SomErro();
    // What the last SomErro did (for whoever must know whether a sound or the beep went out).
    platform::AlertSound::Outcome ultimoSom = platform::AlertSound::Outcome::Beeped;

    void FormShow();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void BitBtn1Click();

    // Esc and closing the window answer "Não".
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
};

extern TF_ImpressaoEtiquetasMensagem* F_ImpressaoEtiquetasMensagem;

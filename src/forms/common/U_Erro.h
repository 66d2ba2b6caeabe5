#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The module's error dialog: every exception that escapes an event handler ends here. It shows the
// plant's readable translation of the message; the raw text stays available for support.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* owner = nullptr);

    QString sMensagemTecnica;
    QPlainTextEdit* Memo1;
    QPushButton* SpeedButton1;
    QLabel* Image1;
    QLabel* Image2;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

    void Translate(QObject* Sender, const std::exception& E);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

private:
    void Mostra(const QString& mensagem);
    void ContabilizacaoOnline();

    // Messages that arrived while the dialog was showing, shown one after the other once it closes.
    QStringList m_pendentes;
    bool m_mostrando = false;
};

extern TF_Erro* F_Erro;

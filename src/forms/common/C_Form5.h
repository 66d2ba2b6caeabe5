#pragma once

#include <forms/common/C_Global_Form5.h>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// A working screen: the frame plus the "&Sair" button, Esc to close, and Enter moving on like Tab.
//
// Descendants call FormCreate at the end of their constructor (their own FormCreate first calls this
// one). A screen shown modally and closed with Sair or Esc ends with the result Cancel (Rejected).
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* owner = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

    virtual void B_SairClick();
    void Sair1Click();
    virtual void FormCreate();
    // The Enter rule; returns true when the key was swallowed.
    bool FormKeyPress(QObject* target, int key);

    // A toolbar button in the module's style: flat, glyph above a bold navy caption, hint shown.
    // `antesDeSair`: placed before the "&Sair" button instead of after the last one.
    QToolButton* AdicionaBotao(const QString& nome, const QString& caption, const QString& hint,
                               const QIcon& glyph, int largura = 70, bool antesDeSair = false);

    // A field the operator can read but not change, painted with the button face, its text in full colour
    // also when the field is disabled.
    static void PintaSomenteLeitura(QWidget* campo);
    // A memo that holds at most `maximo` characters, as its column does: what is typed or pasted beyond
    // is cut.
    static void LimitaTexto(QPlainTextEdit* memo, int maximo);
    // Every one-line edit and memo of the screen drops the NUL characters typed or pasted into it. Runs
    // when the screen is first shown.
    static void RemoveNulos(QWidget* tela);

    // A data grid of the classic kind takes Enter to move to its next column; result grids let it go.
    static void MarcaGradeClassica(QWidget* grade);

    // The one-time show step: runs under the guard the first time the screen is shown, after the
    // platform's own show handling.
    virtual void FormShow();

    // A field's exit rule runs once each time the focus leaves the field for another control of the
    // application (a popup or another window taking the focus is no exit). A rule that ends with the
    // silent abort puts the focus back in the field; any other error reaches the application's handler.
    void RegistraSaida(QWidget* campo, std::function<void()> regra);
    // A field's key rule: F3 in the field goes to it and goes no further.
    void RegistraTecla(QWidget* campo, std::function<void(int)> regra);
    // Runs a field's registered exit rule as leaving the field would. Returns false when the rule
    // refused the value (silent abort or error).
    bool ExecutaSaida(QWidget* campo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QHash<QObject*, std::function<void()>> m_regrasSaida;
    QHash<QObject*, std::function<void(int)>> m_regrasTecla;
    // Fields whose exit rule is running: the focus moves its rule makes (a warning box, a lookup) are
    // not a second exit.
    QSet<QObject*> m_saindo;
    bool m_mostrada = false;
    const QEvent* m_ultimaTecla = nullptr;
    QPointer<QWidget> m_ultimoAlvo;
    QAction* m_acaoSair = nullptr;
};

#pragma once

#include <forms/common/C_Global_Form5.h>

#include <QPointer>

class QAction;
class QMenu;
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
    QToolButton* AdicionaBotao(const QString& nome, const QString& caption, const QString& hint,
                               const QIcon& glyph, int largura = 70);

    // A data grid of the classic kind takes Enter to move to its next column; result grids let it go.
    static void MarcaGradeClassica(QWidget* grade);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    const QEvent* m_ultimaTecla = nullptr;
    QPointer<QWidget> m_ultimoAlvo;
};

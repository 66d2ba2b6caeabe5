/*
 * Gives a screen a toolbar with an exit command, Esc and Enter handling, and per-field exit and F3
 * rules, all driven from one application-wide event filter. The constructor builds the exit button
 * and menu, then installs the filter; eventFilter sends focus-outs to ExecutaSaida, F3 to the
 * field's key rule, and each key once to FormKeyPress. RegistraSaida and RegistraTecla fill the
 * rule tables, which shrink on their own as fields are destroyed. The first showEvent strips NUL
 * characters from fields and calls FormShow.
 */
#include <forms/common/C_Form5.h>

#include <forms/common/Icones.h>

#include <platform/core/SilentAbort.h>
#include <platform/widgets/EventGuard.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {
const char* const kClassicGrid = "qcGradeClassica";
}

TF_Single_Form5::TF_Single_Form5(QWidget* owner) : TF_Global_Form5(owner)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    // Created before m_acaoSair is set, so AdicionaBotao appends it; the next line takes the
    // widget action that append just made, and later buttons are inserted before it.
    B_Sair = AdicionaBotao(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"),
                           Icone(QStringLiteral("sair")), 65);
    m_acaoSair = ToolBar1->actions().constLast();
    connect(B_Sair, &QToolButton::clicked, this, platform::guarded(this, &TF_Single_Form5::B_SairClick));

    PopupMenu3 = new QMenu(this);
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // Sair1 belongs to a menu that is only shown on demand, so the window must hold the action for
    // its Esc shortcut to fire.
    addAction(Sair1); // the shortcut works from any control of the screen
    connect(Sair1, &QAction::triggered, this, platform::guarded(this, &TF_Single_Form5::Sair1Click));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });

    // Key preview: the screen sees every key before the focused control.
    qApp->installEventFilter(this);
}

TF_Single_Form5::~TF_Single_Form5()
{
    // The filter is on the application, not the screen, so it would outlive the window if not
    // removed.
    if (qApp) qApp->removeEventFilter(this);
    // The fields die with the widget base, after these rules: they must not report back to them.
    for (QObject* campo : m_regrasSaida.keys() + m_regrasTecla.keys())
        disconnect(campo, &QObject::destroyed, this, nullptr);
}

QToolButton* TF_Single_Form5::AdicionaBotao(const QString& nome, const QString& caption, const QString& hint,
                                            const QIcon& glyph, int largura, bool antesDeSair)
{
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(nome);
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(glyph);
    b->setIconSize(ToolBar1->iconSize());
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A disabled command must look disabled: its caption greys out with its glyph.
    b->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; } "
                                    "QToolButton:disabled { color: #8c8c8c; }"));
    // As wide as asked, or as its caption needs; as high as glyph and caption need, so that neither is cut.
    b->ensurePolished();
    const QSize precisa = b->sizeHint();
    // Example: largura 65 and a caption needing 80 pixels give a width of 86; a caption needing 50
    // keeps 65. The height is at least 30.
    b->setFixedSize(std::max(largura, precisa.width() + 6), std::max(26 + 4, precisa.height()));
    AjustaBarra(b->height());
    // With antesDeSair, new commands stay to the left of Sair; without m_acaoSair they are
    // appended.
    if (antesDeSair && m_acaoSair)
        ToolBar1->insertWidget(m_acaoSair, b);
    else
        ToolBar1->addWidget(b);
    return b;
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    // Going through the button means anything connected to B_Sair's click also runs for the menu
    // item and for Esc.
    B_Sair->click();
}

void TF_Single_Form5::keyPressEvent(QKeyEvent* e)
{
    // Esc goes through Sair, so that a screen that changes what Sair does changes Esc too.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        platform::runGuarded([this] { Sair1Click(); });
        return;
    }
    TF_Global_Form5::keyPressEvent(e);
}

void TF_Single_Form5::FormCreate()
{
    // Lets pending events, such as layout and paint, be handled before the screen goes on.
    QCoreApplication::processEvents();
}

void TF_Single_Form5::PintaSomenteLeitura(QWidget* campo)
{
    QPalette p = campo->palette();
    // Both the active and the disabled groups get the button colour, so the field looks the same
    // whether it is enabled or not.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Button));
    // Its text is read, not greyed out.
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    campo->setPalette(p);
}

void TF_Single_Form5::LimitaTexto(QPlainTextEdit* memo, int maximo)
{
    connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maximo] {
        const QString t = memo->toPlainText();
        if (t.size() <= maximo) return;
        // Blocks the textChanged that setPlainText would raise, so the lambda does not run again
        // and other listeners never see the over-long text. Example: maximo 10 and 15 characters
        // pasted keep the first 10, with the cursor at the end.
        const QSignalBlocker bloqueio(memo);
        memo->setPlainText(t.left(maximo));
        QTextCursor c = memo->textCursor();
        c.movePosition(QTextCursor::End);
        memo->setTextCursor(c);
    });
}

void TF_Single_Form5::MarcaGradeClassica(QWidget* grade)
{
    // FormKeyPress reads this property to keep Enter inside the grid.
    grade->setProperty(kClassicGrid, true);
}

bool TF_Single_Form5::FormKeyPress(QObject* target, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    auto* w = qobject_cast<QWidget*>(target);
    if (!w) return false;
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
        return false; // a memo takes Enter as a new line
    if (w->property(kClassicGrid).toBool()) {
        if (auto* grid = qobject_cast<QAbstractItemView*>(w); grid && grid->model()) {
            const QModelIndex cur = grid->currentIndex();
            const int columns = grid->model()->columnCount();
            if (cur.isValid() && columns > 0)
                grid->setCurrentIndex(grid->model()->index(cur.row(), (cur.column() + 1) % columns));
        }
        return false; // the key goes on to the grid
    }
    // Any other control passes focus on, and the key is consumed.
    focusNextChild();
    return true;
}

void TF_Single_Form5::FormShow() {}

void TF_Single_Form5::RemoveNulos(QWidget* tela)
{
    // A NUL pasted into a field would cut the text on one database and not on the other: it never stays
    // in a field, so what the operator sees is what is stored.
    const QChar nulo(u'\0');
    // Only fields that exist at the call are covered, and showEvent calls this once, so fields
    // created after the first show are not.
    for (QLineEdit* edit : tela->findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textChanged, edit, [edit, nulo](const QString& t) {
            if (!t.contains(nulo)) return;
            const int cursor = edit->cursorPosition();
            edit->setText(QString(t).remove(nulo));
            // setText raises textChanged again, but the text then has no NUL, so that second call
            // returns at once. The old cursor position is clamped to the shorter text.
            edit->setCursorPosition(std::min(cursor, int(edit->text().size())));
        });
    for (QPlainTextEdit* memo : tela->findChildren<QPlainTextEdit*>())
        connect(memo, &QPlainTextEdit::textChanged, memo, [memo, nulo] {
            const QString t = memo->toPlainText();
            if (!t.contains(nulo)) return;
            const QSignalBlocker bloqueio(memo);
            memo->setPlainText(QString(t).remove(nulo));
            QTextCursor c = memo->textCursor();
            c.movePosition(QTextCursor::End);
            memo->setTextCursor(c);
        });
}

void TF_Single_Form5::showEvent(QShowEvent* e)
{
    TF_Global_Form5::showEvent(e);
    // The first show alone strips NULs and calls FormShow; later shows only run the base handler.
    if (!m_mostrada) {
        m_mostrada = true;
        RemoveNulos(this);
        platform::runGuarded([this] { FormShow(); });
    }
}

void TF_Single_Form5::RegistraSaida(QWidget* campo, std::function<void()> regra)
{
    // The destroyed connection is made only the first time a field appears in either table, so
    // registering again replaces the rule without adding another connection.
    if (!m_regrasSaida.contains(campo) && !m_regrasTecla.contains(campo))
        connect(campo, &QObject::destroyed, this, [this](QObject* o) {
            m_regrasSaida.remove(o);
            m_regrasTecla.remove(o);
            m_saindo.remove(o);
        });
    m_regrasSaida.insert(campo, std::move(regra));
}

void TF_Single_Form5::RegistraTecla(QWidget* campo, std::function<void(int)> regra)
{
    if (!m_regrasSaida.contains(campo) && !m_regrasTecla.contains(campo))
        connect(campo, &QObject::destroyed, this, [this](QObject* o) {
            m_regrasSaida.remove(o);
            m_regrasTecla.remove(o);
            m_saindo.remove(o);
        });
    m_regrasTecla.insert(campo, std::move(regra));
}

bool TF_Single_Form5::ExecutaSaida(QWidget* campo)
{
    const auto it = m_regrasSaida.constFind(campo);
    // A rule running for this field, for example one that moves focus and so causes another
    // focus-out, is not run again. A field without a rule counts as accepted.
    if (it == m_regrasSaida.cend() || m_saindo.contains(campo)) return true;
    // Copied so that the rule can replace or remove its own entry while it runs.
    const std::function<void()> regra = it.value();
    m_saindo.insert(campo);
    bool aceitou = false;
    try {
        regra();
        aceitou = true;
    } catch (const platform::SilentAbort&) {
        // A refused value keeps the operator in the field.
        QPointer<QWidget> alvo(campo);
        // Deferred until the focus change under way has finished; the QPointer skips a field
        // deleted in the meantime.
        QTimer::singleShot(0, campo, [alvo] {
            if (alvo) alvo->setFocus();
        });
    } catch (const std::exception& e) {
        platform::applicationExceptionHandler()(e);
    }
    m_saindo.remove(campo);
    return aceitou;
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && m_regrasSaida.contains(watched)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening a popup or switching windows does not leave the field, so its rule is not run.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            ExecutaSaida(static_cast<QWidget*>(watched));
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 &&
               m_regrasTecla.contains(watched)) {
        const std::function<void(int)> regra = m_regrasTecla.value(watched);
        platform::runGuarded([&] { regra(Qt::Key_F3); });
        return true;
    }
    // A key a child ignored travels on to its parents: the rule applies once, to its first receiver.
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        const bool propagating =
            event == m_ultimaTecla && m_ultimoAlvo && w && w != m_ultimoAlvo && w->isAncestorOf(m_ultimoAlvo);
        // Only widgets of this window are handled; the form itself is left to the base handler.
        if (w && w != this && w->window() == this && !propagating) {
            m_ultimaTecla = event;
            m_ultimoAlvo = w;
            bool swallowed = false;
            platform::runGuarded(
                [&] { swallowed = FormKeyPress(watched, static_cast<QKeyEvent*>(event)->key()); });
            if (swallowed) return true;
        }
    }
    return TF_Global_Form5::eventFilter(watched, event);
}

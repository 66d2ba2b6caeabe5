// The main road of the quality-control screen through the built module, as a host drives it: the
// module is loaded from disk and reached only through its three exports; the test then works the screen
// as an operator does, by the widgets' names, and answers the module's own message boxes and block
// dialog when they show. Afterwards every table the writes touched is read back.
#include <tests/support/AguardaPesquisa.h>
#include <tests/support/TestPlant.h>

#include <plantdb/generator/DemoPlant.h>
#include <plantdb/lib/Papel.h>
#include <plantdb/lib/Plant.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cstdint>
#include <deque>
#include <dlfcn.h>
#include <functional>
#include <map>

namespace {

using DBSyncFn = void (*)(std::intptr_t, void*, std::intptr_t);
using ExFn = void (*)(std::intptr_t, unsigned char);
using LibExitFn = void (*)();

// What the operator sees of a window: its title and, for a message box, its text.
QString describe(QWidget* w)
{
    // Only a message box adds its text, after a colon and a space. A box titled "Confirmação"
    // whose text is "Confirma o Bloqueio dos Produtos selecionados?" gives exactly the string the
    // block step waits for, so a step's window must be spelled the same way, character for
    // character.
    if (auto* box = qobject_cast<QMessageBox*>(w))
        return w->windowTitle() + QStringLiteral(": ") + box->text();
    return w->windowTitle();
}

// Answers the windows the module raises over the screen, in the order expected. Each step names the
// window it waits for (what describe() gives) and what the operator does in it. A window that is not
// the next step is recorded and closed, so that the command under test ends instead of waiting.
class Operator
{
public:
    // A step matches by plain string equality with describe(), so a title or message that differs
    // by one accent or space is not this step. The act callback receives the window itself and
    // answers it.
    struct Step
    {
        QString window;
        std::function<void(QWidget*)> act;
    };

    // Expects no window at all.
    Operator() : Operator(std::deque<Step>{}) {}
    // Both timers are members, so they stop when the Operator leaves its scope. They fire only
    // while an event loop runs, such as a search wait or a modal dialog's own loop. This is how a
    // window opened inside a click is answered while that click has not yet returned.
    explicit Operator(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        // The Operator polls every 20 ms instead of hooking window creation. Each tick looks only
        // at the active modal widget, so non-modal windows are never answered or recorded.
        QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
        m_poll.start(20);
        // Never wait forever on a window that stays open.
        m_watchdog.setSingleShot(true);
        // The watchdog fires once, 120 s after construction. It records the timeout in unexpected
        // and closes whatever modal window is then active, so a stuck dialog makes the test fail
        // instead of hang.
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            unexpected << QStringLiteral("still open after 120 s");
            if (QWidget* w = QApplication::activeModalWidget()) close(w);
        });
        m_watchdog.start(120000);
    }

    // The Operator is done once every step has been consumed. The default Operator has no steps
    // and is done from the start, so its users check only unexpected.
    bool done() const { return m_steps.empty(); }
    QStringList seen;       // every window, as described, in order
    QStringList unexpected; // windows that were not the next step

private:
    void look()
    {
        QWidget* w = QApplication::activeModalWidget();
        // The property mark keeps one window from being handled twice: it stays the active modal
        // widget across many polls while its action runs or until it closes. A newly shown window
        // is a new object without the mark, so it is looked at afresh.
        if (!w || !w->isVisible() || w->property("qcOperatorSaw").toBool()) return;
        w->setProperty("qcOperatorSaw", true);
        const QString what = describe(w);
        seen << what;
        // QPointer lets the queued call below see whether the window was deleted before that call
        // runs.
        QPointer<QWidget> target(w);
        // Only the front step is compared. A window that arrives out of order is recorded as
        // unexpected and closed, and the front step keeps waiting, so done() then stays false as
        // well.
        if (!m_steps.empty() && m_steps.front().window == what) {
            // The action is moved out before pop_front, because popping destroys the step that
            // holds it.
            auto act = std::move(m_steps.front().act);
            m_steps.pop_front();
            // The action runs outside this timer, so that a window it raises is still seen and answered.
            QTimer::singleShot(0, w, [target, act] {
                if (!target) return;
                target->activateWindow();
                // The action waits for the window to become active so that the key events and
                // clicks it sends reach this window, not the screen below it. A failed wait is
                // reported with the window's description.
                EXPECT_TRUE(QTest::qWaitForWindowActive(target.data())) << describe(target).toStdString();
                act(target);
            });
        } else {
            unexpected << what;
            // Closing is queued as well, with the window as context, so it is dropped if the
            // window is destroyed first.
            QTimer::singleShot(0, w, [target] {
                if (target) close(target);
            });
        }
    }

    // A message box is answered with its escape button if it has one, otherwise with the first of
    // its buttons. A dialog is rejected; any other widget is closed. Each path ends the modal loop
    // that the command under test is blocked in.
    static void close(QWidget* w)
    {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            // buttons().value(0) gives null for a box without buttons, and the check that follows
            // then skips the click.
            QAbstractButton* b = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
            if (b) b->click();
        } else if (auto* d = qobject_cast<QDialog*>(w)) {
            d->reject();
        } else {
            w->close();
        }
    }

    // Steps are consumed from the front, in the order the windows are expected to open.
    std::deque<Step> m_steps;
    QTimer m_poll;
    QTimer m_watchdog;
};

// A missing child is reported as a non-fatal failure that names the widget, and null is returned.
// type() and click() check for null and stop; the other callers use the result directly.
template <typename T> T* child(QWidget* parent, const char* name)
{
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Key presses carrying each character, accents included (QTest's key clicks take ASCII only).
void keys(QWidget* w, const QString& text)
{
    // Each character is sent as a press and then a release, with key code 0 and the character as
    // the event text, so the widget inserts it from the text. "câmara" becomes six such pairs, the
    // â among them.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Types into a field as the operator does: into the field, select what it holds, type, leave with Tab.
void type(QWidget* window, const char* name, const QString& text)
{
    // A missing field has already been reported by child(), so nothing is typed and no search is
    // awaited.
    auto* edit = child<QLineEdit>(window, name);
    if (!edit) return;
    // Focus is given with the mouse reason, so the field reacts as it would to an operator's click
    // before typing.
    edit->setFocus(Qt::MouseFocusReason);
    // Selecting everything first makes the typed text replace what the field holds rather than add
    // to it.
    edit->selectAll();
    keys(edit, text);
    // Tab moves focus out of the field, which is the leave that the comment below says may start a
    // search.
    QTest::keyClick(edit, Qt::Key_Tab);
    // Leaving a field may start a search.
    EXPECT_TRUE(aguardaPesquisa(window));
}

// clickYes is used as a step action. It is fatal within this function if the window is not a
// message box or has no Yes button; otherwise it presses Yes.
void clickYes(QWidget* w)
{
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->button(QMessageBox::Yes), nullptr);
    box->button(QMessageBox::Yes)->click();
}

// A result grid as the operator reads it: the rows it shows, its column captions, ticks by a click in
// the check cell.
class Grid
{
public:
    // The grid is found by its container's name, and the view is the first QTreeView below it. If
    // the container is missing, m_view stays null, and valid() must be checked before any other
    // member is used.
    Grid(QWidget* screen, const char* name)
    {
        QWidget* grid = child<QWidget>(screen, name);
        if (grid) m_view = grid->findChild<QTreeView*>();
    }
    bool valid() const { return m_view && m_view->model(); }
    // Captions are compared exactly, scanning left to right, and the first match wins. A missing
    // caption is reported and gives -1; index(row, -1) is invalid, so text() then returns an empty
    // string.
    int column(const QString& caption) const
    {
        const QAbstractItemModel* m = m_view->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == caption) return c;
        ADD_FAILURE() << "no column " << caption.toStdString();
        return -1;
    }
    int rows() const { return m_view->model()->rowCount(); }
    // text() reads the display role of the cell, which is the text the operator sees.
    QString text(int row, const QString& caption) const
    {
        return m_view->model()->index(row, column(caption)).data().toString();
    }
    // The row whose `caption` cell shows `value`, or -1.
    int find(const QString& caption, const QString& value) const
    {
        for (int r = 0; r < rows(); ++r)
            if (text(r, caption) == value) return r;
        return -1;
    }
    // Column 0 holds the check cell. The cell is scrolled into view first so that its visual
    // rectangle lies inside the viewport, and the click lands at that rectangle's centre.
    void tick(int row)
    {
        const QModelIndex cell = m_view->model()->index(row, 0);
        m_view->scrollTo(cell);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualRect(cell).center());
    }
    // Makes the row current, as a click on one of its cells other than the check does.
    void select(int row, const QString& caption)
    {
        const QModelIndex cell = m_view->model()->index(row, column(caption));
        m_view->scrollTo(cell);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualRect(cell).center());
    }
    // A double click on one of the row's cells, as the operator opens the row's inquiry.
    void doubleClick(int row, const QString& caption)
    {
        const QModelIndex cell = m_view->model()->index(row, column(caption));
        m_view->scrollTo(cell);
        m_view->setCurrentIndex(cell);
        Q_EMIT m_view->doubleClicked(cell);
    }
    // Only Qt::Checked counts as ticked, so a partially checked or unchecked cell reads as false.
    bool ticked(int row) const
    {
        return m_view->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }

private:
    QTreeView* m_view = nullptr;
};

// A value already of date-time type is returned as it is. A string in the form "YYYY-MM-DD
// hh:mm:ss" has its space turned into 'T', which makes it ISO text; a string that still fails to
// parse gives an invalid QDateTime.
QDateTime asDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    QString s = v.toString();
    s.replace(QLatin1Char(' '), QLatin1Char('T'));
    return QDateTime::fromString(s, Qt::ISODate);
}

// How the operator releases the document: ticked on the documents tab and released with Desbloquear, or
// released from its detail dialog.
enum class Release { Ticked, Detail };

// Each test first fills the plant with demo data, loads the module and resolves its three exports.
// TearDown closes the screen, calls LibExit and unloads the module before the host session goes.
class MainRoadTest : public PlantTest
{
protected:
    void SetUp() override
    {
        PlantTest::SetUp();
        // Without a plant, nothing is generated or loaded. library stays null, and TearDown then
        // skips the module entirely.
        if (!plant) return;
        plantdb::DemoOptions options;
        // The 400 demo labels give the queries in the tests enough rows, for example three free
        // labels in one stock location.
        options.labels = 400;
        plantdb::generateDemoPlant(plant->admin(), options);
        // The module is loaded from the test executable's own directory. RTLD_NOW resolves all of
        // its symbols at load time, so an unresolved dependency fails here; RTLD_LOCAL keeps its
        // symbols out of the global namespace.
        library = dlopen(QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("libControleQualidade.so"))
                             .toLocal8Bit()
                             .constData(),
                         RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        // Each export is cast to the signature the test calls it with. The assertion below stops
        // the test if any of the three symbols is absent.
        dbSync = reinterpret_cast<DBSyncFn>(dlsym(library, "DBSync"));
        openScreen = reinterpret_cast<ExFn>(dlsym(library, "Ex_F_BloqueioProducao"));
        libExit = reinterpret_cast<LibExitFn>(dlsym(library, "LibExit"));
        ASSERT_TRUE(dbSync && openScreen && libExit);
    }
    // The screen is closed before LibExit and dlclose, so none of the module's windows outlive its
    // code. The host session is reset only after the module is gone, since DBSync was given its
    // address.
    void TearDown() override
    {
        if (library) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("F_BloqueioProducao")) w->close();
            libExit();
            dlclose(library);
        }
        host.reset();
        PlantTest::TearDown();
    }

    // The engine's own placeholder for the n-th value on the host's session.
    QString p(int n) const
    {
        // p(2) gives "?2" on SQLite and "$2" on the other backend, so the same statement text can
        // be bound positionally on either.
        return (plant->backend() == Backend::SQLite ? QStringLiteral("?") : QStringLiteral("$")) +
               QString::number(n);
    }

    // The host's session, prepared as the host prepares its own: role, language settings, company.
    void openHostSession(int company)
    {
        // The role, the language settings and the company are set on this one session, the session
        // later handed to DBSync. The company is bound as a double.
        host = plant->connect();
        plantdb::habilitaPapel(*host, testRolePassword());
        host->execute(QStringLiteral("SELECT set_nls_parameters() FROM DUAL"), {});
        host->execute(QStringLiteral("SELECT set_empresa(%1) FROM DUAL").arg(p(1)), {double(company)});
    }
    // The hand-over rows the host leaves before calling DBSync.
    void leaveHandOverRows(int company)
    {
        // Each row is "KEY=value". It is stored with "*BDE*" before the key and the value in
        // c_value; n_value counts 1 to 4. "DEFAULT COMPANY=" followed by the company code becomes
        // the name "*BDE*DEFAULT COMPANY", with that code as text and order 4.
        const QStringList rows{QStringLiteral("LANGUAGE=1"),
                               QStringLiteral("SERVER NAME=") + plant->serverName(),
                               QStringLiteral("USER NAME=") + plant->loginUser(),
                               QStringLiteral("DEFAULT COMPANY=") + QString::number(company)};
        int order = 0;
        for (const QString& row : rows) {
            // The split is at the first '=', so a value that itself holds '=' stays whole.
            const qsizetype eq = row.indexOf(QLatin1Char('='));
            host->execute(QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES "
                                         "(%1, %2, %3)")
                              .arg(p(1), p(2), p(3)),
                          {QStringLiteral("*BDE*") + row.left(eq), row.mid(eq + 1), ++order});
        }
    }

    // Rows of every table of the plant, by upper-case qualified name.
    std::map<QString, qint64> tableCounts()
    {
        // On SQLite, "main" and each name from plantdb::schemas() are read through that schema's
        // sqlite_master, leaving out SQLite's own tables. On the other backend, information_schema
        // lists every base table outside the system schemas.
        QStringList tables;
        if (plant->backend() == Backend::SQLite) {
            for (const QString& schema : QStringList{QStringLiteral("main")} + plantdb::schemas()) {
                const platform::ResultSet rs =
                    plant->sql(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND "
                                              "name NOT LIKE 'sqlite%'")
                                   .arg(schema));
                for (int r = 0; r < rs.rowCount(); ++r)
                    tables << schema + QLatin1Char('.') + rs.at(r, 0).toString();
            }
        } else {
            const platform::ResultSet rs = plant->sql(QStringLiteral(
                "SELECT table_schema || '.' || table_name FROM information_schema.tables WHERE table_type = "
                "'BASE TABLE' AND table_schema NOT IN ('pg_catalog', 'information_schema')"));
            for (int r = 0; r < rs.rowCount(); ++r)
                tables << rs.at(r, 0).toString();
        }
        std::map<QString, qint64> counts;
        // One COUNT(*) runs per table. Keys are upper-cased, so a name such as
        // "KELDA_PCP.BLOQUEIO_LOTE_ENTRADA" matches on both backends.
        for (const QString& t : std::as_const(tables))
            counts[t.toUpper()] =
                plant->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toLongLong();
        return counts;
    }

    // The time comes from the database's clock, the same clock behind the stored operation dates
    // it brackets, not from the test machine's clock.
    QDateTime serverNow() { return asDateTime(plant->scalar(QStringLiteral("SELECT sysdate() FROM DUAL"))); }

    QWidget* screen()
    {
        // Only a visible top-level widget named F_BloqueioProducao counts, so null means the
        // screen never showed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("F_BloqueioProducao") && w->isVisible()) return w;
        return nullptr;
    }
    void activate(QWidget* w)
    {
        w->activateWindow();
        // The wait must succeed, because the typing and clicks that follow go to the active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Clicks a toolbar button; a search it starts (or the one a write starts afterwards) has shown its rows
    // when this returns.
    void click(QWidget* window, const char* button)
    {
        // A missing button has already been reported by child(), and the wait still runs on the
        // window.
        if (auto* b = child<QToolButton>(window, button)) b->click();
        EXPECT_TRUE(aguardaPesquisa(window));
    }

    // library stays null until SetUp loads the module, and TearDown tests it.
    void* library = nullptr;
    DBSyncFn dbSync = nullptr;
    ExFn openScreen = nullptr;
    LibExitFn libExit = nullptr;
    // The module receives a raw pointer to this session through DBSync, so it must stay alive
    // until after dlclose.
    std::unique_ptr<platform::Session> host;

    void blockThreeLabelsThenReleaseTheirDocument(Release how);
};

void MainRoadTest::blockThreeLabelsThenReleaseTheirDocument(Release how)
{
    // A company and stock location with free labels, an active sector of each side, a motive of each kind.
    const platform::ResultSet store = plant->sql(QStringLiteral(
        "SELECT A.CODIGO_EMPRESA, L.CODIGO_ALMOXARIFADO, COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA L "
        "JOIN KELDA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO "
        "WHERE COALESCE(L.BLOQUEADO, 0) = 0 GROUP BY A.CODIGO_EMPRESA, L.CODIGO_ALMOXARIFADO "
        "ORDER BY 3 DESC, 1, 2"));
    ASSERT_GT(store.rowCount(), 0);
    const int company = store.at(0, 0).toInt();
    const int location = store.at(0, 1).toInt();
    const platform::ResultSet sectors = plant->sql(QStringLiteral(
        "SELECT CODIGO_SETOR, ID_SETOR_INDUSTRIA, DESCRICAO FROM KELDA_PCP.SETOR_INDUSTRIA WHERE ATIVO = 1 "
        "ORDER BY CODIGO_SETOR"));
    // Two active sectors are needed: the first is written by the block and the second by the
    // release, so the checks can tell which write set a column.
    ASSERT_GE(sectors.rowCount(), 2);
    // TIPO "B" gives block motives and "D" release motives. Each list is ordered by code, and its
    // first row is the one used.
    auto motive = [&](const char* kind) {
        return plant->sql(QStringLiteral("SELECT CODIGO_MOTIVO_BLOQUEIO, ID_MOTIVO_BLOQUEIO, DESCRICAO FROM "
                                         "KELDA_PCP.MOTIVO_BLOQUEIO WHERE ATIVO = 1 AND TIPO = ? ORDER BY "
                                         "CODIGO_MOTIVO_BLOQUEIO"),
                          {QString::fromLatin1(kind)});
    };
    const platform::ResultSet blockMotive = motive("B");
    const platform::ResultSet releaseMotive = motive("D");
    ASSERT_GT(blockMotive.rowCount(), 0);
    ASSERT_GT(releaseMotive.rowCount(), 0);
    const QString document = QStringLiteral("RNC-E2E-0001");
    const QString note = QStringLiteral("Temperatura acima do limite na câmara");
    const QString opinion = QStringLiteral("Reanálise conforme, produto liberado");

    openHostSession(company);
    // The user name is read from the host's session, which is the name the module is expected to
    // write into the USUARIO columns.
    const QString user = host->execute(QStringLiteral("SELECT usuario() FROM DUAL"), {}).at(0, 0).toString();
    // The counts are taken before the module is touched, so the final check compares the whole
    // plant against them.
    const std::map<QString, qint64> before = tableCounts();
    // These are the labels already blocked before the test. The end of the test requires exactly
    // this set again, so a leftover flag on any label is caught.
    const QSet<qint64> blockedBefore = [&] {
        QSet<qint64> ids;
        const platform::ResultSet rs = plant->sql(
            QStringLiteral("SELECT ID_LOTE_ENTRADA FROM KELDA_PCP.LOTE_ENTRADA WHERE BLOQUEADO = 1"));
        for (int r = 0; r < rs.rowCount(); ++r)
            ids.insert(rs.at(r, 0).toLongLong());
        return ids;
    }();
    // This is the highest record id before the block, or 0 if the table is empty. The new record
    // is then the only one with an id above it.
    const qint64 lastRecord =
        plant
            ->scalar(QStringLiteral("SELECT COALESCE(MAX(ID_BLOQUEIO_LOTE_ENTRADA), 0) FROM "
                                    "KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"))
            .toLongLong();
    leaveHandOverRows(company);

    // The hand-over rows are in place, DBSync receives the host session, and only then is the
    // screen opened, in the order the host uses.
    dbSync(0, host.get(), 0);
    openScreen(0, 0);
    QWidget* s = screen();
    ASSERT_NE(s, nullptr) << "the screen did not show";
    activate(s);

    // Company and stock location, then Localizar.
    type(s, "edtEmpresa", QString::number(company));
    type(s, "edtAlmoxarifado", QString::number(location));
    EXPECT_NE(child<QLabel>(s, "lblEmpresa")->text(), QStringLiteral("<Todas>"));
    EXPECT_NE(child<QLabel>(s, "lblAlmoxarifado")->text(), QStringLiteral("<Todos>"));
    // Blocked and unblocked labels alike, so that the blocked ones stay in the list after the block.
    {
        // The radio button is found by its caption, not by its object name.
        QRadioButton* all = nullptr;
        for (QRadioButton* b : child<QWidget>(s, "RdG_Situacao")->findChildren<QRadioButton*>())
            if (b->text() == QStringLiteral("Todos")) all = b;
        ASSERT_NE(all, nullptr);
        all->click();
        EXPECT_TRUE(aguardaPesquisa(s));
        EXPECT_TRUE(all->isChecked());
    }
    {
        // An Operator without steps closes any message box that the search raises and records it
        // as unexpected.
        Operator op;
        click(s, "B_Localizar");
        EXPECT_TRUE(op.unexpected.isEmpty()) << op.unexpected.join(QLatin1Char('\n')).toStdString();
    }
    Grid labels(s, "cxGridLoteEntrada");
    ASSERT_TRUE(labels.valid());
    QStringList chosen;
    // The first three rows in grid order whose status reads "Produzida" are chosen, by their label
    // numbers.
    for (int r = 0; r < labels.rows() && chosen.size() < 3; ++r)
        if (labels.text(r, QStringLiteral("Status")) == QStringLiteral("Produzida"))
            chosen << labels.text(r, QStringLiteral("Etiqueta"));
    ASSERT_EQ(chosen.size(), 3) << "fewer than three free labels listed of " << labels.rows();
    // Each row is found again by its number just before it is ticked, and the tick is confirmed
    // from its check state.
    for (const QString& n : std::as_const(chosen)) {
        const int row = labels.find(QStringLiteral("Etiqueta"), n);
        labels.tick(row);
        EXPECT_TRUE(labels.ticked(row)) << n.toStdString();
    }
    // The database ids are looked up by number and location together. Each label is then checked
    // by its id, whatever order the grid shows.
    const QStringList ids = [&] {
        QStringList out;
        for (const QString& n : std::as_const(chosen))
            out << plant
                       ->scalar(QStringLiteral("SELECT ID_LOTE_ENTRADA FROM KELDA_PCP.LOTE_ENTRADA WHERE "
                                               "NUMERO_CAIXA = ? AND CODIGO_ALMOXARIFADO = ?"),
                                {n, location})
                       .toString();
        return out;
    }();

    // Bloquear: confirm, then the block dialog.
    const QDateTime beforeBlock = serverNow();
    {
        // Two windows are expected in order: the confirmation, answered Yes, then the block
        // dialog. The dialog is filled field by field, each code's description is checked on its
        // label, and the dialog's own Bloquear is pressed.
        Operator op(
            {{QStringLiteral("Confirmação: Confirma o Bloqueio dos Produtos selecionados?"), clickYes},
             {QStringLiteral("Bloquear Produção"), [&](QWidget* d) {
                  type(d, "edtSetorResponsavel", sectors.at(0, 0).toString());
                  EXPECT_EQ(child<QLabel>(d, "txtSetorResponsavel")->text(), sectors.at(0, 2).toString());
                  type(d, "edtMotivoBloqueio", blockMotive.at(0, 0).toString());
                  EXPECT_EQ(child<QLabel>(d, "txtMotivoBloqueio")->text(), blockMotive.at(0, 2).toString());
                  type(d, "Edt_NumeroDocumento", document);
                  auto* memo = child<QPlainTextEdit>(d, "Memo_Observacao");
                  memo->setFocus(Qt::MouseFocusReason);
                  keys(memo, note);
                  click(d, "B_Bloquear");
              }}});
        // The screen's Bloquear opens the confirmation, and the Operator's actions run inside this
        // click, so when click() returns both windows have been answered.
        click(s, "B_Bloquear");
        EXPECT_TRUE(op.done()) << op.seen.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(op.unexpected.isEmpty()) << op.unexpected.join(QLatin1Char('\n')).toStdString();
    }
    const QDateTime afterBlock = serverNow();
    // The screen searched again: the three labels show blocked.
    for (const QString& n : std::as_const(chosen)) {
        const int row = labels.find(QStringLiteral("Etiqueta"), n);
        ASSERT_GE(row, 0) << n.toStdString();
        EXPECT_EQ(labels.text(row, QStringLiteral("Status")), QStringLiteral("Bloqueada")) << n.toStdString();
        // The refreshed list also shows the labels unticked.
        EXPECT_FALSE(labels.ticked(row)) << n.toStdString();
    }

    // The new block record, open.
    const platform::ResultSet records = plant->sql(
        QStringLiteral(
            "SELECT ID_BLOQUEIO_LOTE_ENTRADA, CODIGO_EMPRESA, ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, "
            "NUMERO_DOCUMENTO, OBSERVACAO, USUARIO_BLOQUEIO, DATA_BLOQUEIO, DATA_DESBLOQUEIO "
            "FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE ID_BLOQUEIO_LOTE_ENTRADA > ?"),
        {lastRecord});
    // Exactly one record must be newer than lastRecord. It carries the company, the first sector,
    // the block motive, the document, the note and the host user.
    ASSERT_EQ(records.rowCount(), 1);
    const qint64 record = records.at(0, 0).toLongLong();
    EXPECT_EQ(records.at(0, 1).toInt(), company);
    EXPECT_EQ(records.at(0, 2).toLongLong(), sectors.at(0, 1).toLongLong());
    EXPECT_EQ(records.at(0, 3).toLongLong(), blockMotive.at(0, 1).toLongLong());
    EXPECT_EQ(records.at(0, 4).toString(), document);
    EXPECT_EQ(records.at(0, 5).toString(), note);
    EXPECT_EQ(records.at(0, 6).toString(), user);
    const QDateTime blockedAt = asDateTime(records.at(0, 7));
    // Each side of the bracket allows one second of slack.
    EXPECT_GE(blockedAt, beforeBlock.addSecs(-1));
    EXPECT_LE(blockedAt, afterBlock.addSecs(1));
    // A null release date marks the record as still open.
    EXPECT_TRUE(records.at(0, 8).isNull());
    for (const QString& id : ids)
        EXPECT_EQ(plant
                      ->scalar(QStringLiteral("SELECT BLOQUEADO FROM KELDA_PCP.LOTE_ENTRADA WHERE "
                                              "ID_LOTE_ENTRADA = ?"),
                               {id.toLongLong()})
                      .toInt(),
                  1)
            << id.toStdString();

    // Documents tab: find the document, tick it, Desbloquear.
    auto* tabs = child<QTabWidget>(s, "PgC_ControleQualidade");
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_TRUE(aguardaPesquisa(s));
    ASSERT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("TbS_DocumentosBloqueados"));
    child<QCheckBox>(s, "CkB_Documentos")->click();
    type(s, "Edt_Documento", document);
    {
        Operator op;
        click(s, "B_Localizar");
        EXPECT_TRUE(op.unexpected.isEmpty()) << op.unexpected.join(QLatin1Char('\n')).toStdString();
    }
    Grid documents(s, "Grid_DocumentosBloqueados");
    ASSERT_TRUE(documents.valid());
    // Filtered by the document number, the list must hold just this document, with the three
    // labels counted under it.
    ASSERT_EQ(documents.rows(), 1);
    ASSERT_EQ(documents.text(0, QStringLiteral("Documento")), document);
    EXPECT_EQ(documents.text(0, QStringLiteral("Quantidade Etiquetas")), QStringLiteral("3"));
    const QDateTime beforeRelease = serverNow();
    // In the ticked path, the document is ticked on the grid and Desbloquear opens the
    // confirmation and then the release dialog.
    if (how == Release::Ticked) {
        documents.tick(0);
        EXPECT_TRUE(documents.ticked(0));
        Operator op(
            {{QStringLiteral("Confirmação: Confirma o Desbloqueio do(s) Documento(s) selecionado(s)?"),
              clickYes},
             {QStringLiteral("Desbloquear Produção"), [&](QWidget* d) {
                  // The release dialog arrives with the document number filled in and its field
                  // disabled.
                  auto* numero = child<QLineEdit>(d, "Edt_NumeroDocumento");
                  EXPECT_EQ(numero->text(), document);
                  EXPECT_FALSE(numero->isEnabled());
                  type(d, "edtSetorResponsavel", sectors.at(1, 0).toString());
                  EXPECT_EQ(child<QLabel>(d, "txtSetorResponsavel")->text(), sectors.at(1, 2).toString());
                  type(d, "edtMotivoBloqueio", releaseMotive.at(0, 0).toString());
                  EXPECT_EQ(child<QLabel>(d, "txtMotivoBloqueio")->text(), releaseMotive.at(0, 2).toString());
                  auto* memo = child<QPlainTextEdit>(d, "Memo_Observacao");
                  memo->setFocus(Qt::MouseFocusReason);
                  keys(memo, opinion);
                  // The release dialog's confirm button is also named B_Bloquear.
                  click(d, "B_Bloquear");
              }}});
        click(s, "B_Desbloquear");
        EXPECT_TRUE(op.done()) << op.seen.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(op.unexpected.isEmpty()) << op.unexpected.join(QLatin1Char('\n')).toStdString();
    } else {
        // In the detail path, a click on the Documento cell makes the row current without ticking
        // it, and the details button opens that row's dialog.
        documents.select(0, QStringLiteral("Documento"));
        Operator op({{QStringLiteral("Detalhes Bloqueio"), [&](QWidget* d) {
                          EXPECT_EQ(child<QLineEdit>(d, "Edt_NumeroDocumento")->text(), document);
                          // DBMemo1 shows the note the block wrote, and DBMemo2 takes the release
                          // opinion.
                          EXPECT_EQ(child<QPlainTextEdit>(d, "DBMemo1")->toPlainText(), note);
                          Grid held(d, "Grid_LoteEntrada");
                          EXPECT_EQ(held.rows(), 3);
                          for (const QString& n : std::as_const(chosen))
                              EXPECT_GE(held.find(QStringLiteral("Etiqueta"), n), 0) << n.toStdString();
                          type(d, "Edt_SetorResponsavel", sectors.at(1, 0).toString());
                          EXPECT_EQ(child<QLabel>(d, "Lbl_SetorResponsavel")->text(),
                                    sectors.at(1, 2).toString());
                          type(d, "Edt_MotivoBloqueio", releaseMotive.at(0, 0).toString());
                          EXPECT_EQ(child<QLabel>(d, "Lbl_MotivoBloqueio")->text(),
                                    releaseMotive.at(0, 2).toString());
                          auto* memo = child<QPlainTextEdit>(d, "DBMemo2");
                          memo->setFocus(Qt::MouseFocusReason);
                          keys(memo, opinion);
                          click(d, "B_Desbloqueio");
                      }}});
        click(s, "Spb_DetalhesDocumentosBloqueio");
        EXPECT_TRUE(op.done()) << op.seen.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(op.unexpected.isEmpty()) << op.unexpected.join(QLatin1Char('\n')).toStdString();
    }
    const QDateTime afterRelease = serverNow();
    // The documents tab lists open records only.
    EXPECT_EQ(documents.find(QStringLiteral("Documento"), document), -1);

    // Back on the labels tab, searched again: the labels are free.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_TRUE(aguardaPesquisa(s));
    ASSERT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("TbS_Etiquetas"));
    {
        Operator op;
        click(s, "B_Localizar");
        EXPECT_TRUE(op.unexpected.isEmpty()) << op.unexpected.join(QLatin1Char('\n')).toStdString();
    }
    for (const QString& n : std::as_const(chosen)) {
        const int row = labels.find(QStringLiteral("Etiqueta"), n);
        ASSERT_GE(row, 0) << n.toStdString();
        EXPECT_EQ(labels.text(row, QStringLiteral("Status")), QStringLiteral("Produzida")) << n.toStdString();
    }

    // The record closed by the release, keeping what the block wrote.
    const platform::ResultSet closed = plant->sql(
        QStringLiteral("SELECT ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, NUMERO_DOCUMENTO, OBSERVACAO, "
                       "USUARIO_BLOQUEIO, DATA_BLOQUEIO, PARECER_DESBLOQUEIO, USUARIO_DESBLOQUEIO, "
                       "DATA_DESBLOQUEIO, CODIGO_EMPRESA FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA "
                       "WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
        {record});
    ASSERT_EQ(closed.rowCount(), 1);
    EXPECT_EQ(closed.at(0, 0).toLongLong(), sectors.at(1, 1).toLongLong());
    EXPECT_EQ(closed.at(0, 1).toLongLong(), releaseMotive.at(0, 1).toLongLong());
    EXPECT_EQ(closed.at(0, 2).toString(), document);
    EXPECT_EQ(closed.at(0, 3).toString(), note);
    EXPECT_EQ(closed.at(0, 4).toString(), user);
    // The block date must be exactly the one read after the block, so the release did not rewrite
    // it.
    EXPECT_EQ(asDateTime(closed.at(0, 5)), blockedAt);
    EXPECT_EQ(closed.at(0, 6).toString(), opinion);
    EXPECT_EQ(closed.at(0, 7).toString(), user);
    const QDateTime releasedAt = asDateTime(closed.at(0, 8));
    EXPECT_GE(releasedAt, beforeRelease.addSecs(-1));
    EXPECT_LE(releasedAt, afterRelease.addSecs(1));
    EXPECT_EQ(closed.at(0, 9).toInt(), company);

    // One block and one release history row per label, both under the record and its document.
    for (const QString& id : ids) {
        // Ordered by history id, the block row must come first and the release row second. Two
        // rows for each of three labels makes the six history rows counted at the end.
        const platform::ResultSet history = plant->sql(
            QStringLiteral("SELECT BLOQUEADO, ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, USUARIO, "
                           "ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO, OBSERVACAO_PARECER, DATA_OPERACAO "
                           "FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = ? AND "
                           "ID_BLOQUEIO_LOTE_ENTRADA = ? ORDER BY ID_HIST_BLOQUEIO_LOTE_ENTRADA"),
            {id.toLongLong(), record});
        ASSERT_EQ(history.rowCount(), 2) << id.toStdString();
        // Expected holds what one history row should carry, and the window its operation date must
        // fall in.
        struct Expected
        {
            int blocked;
            qint64 sector;
            qint64 motive;
            QString text;
            QDateTime from, to;
        };
        // Row 0 is the block: flag 1, first sector, block motive and note. Row 1 is the release:
        // flag 0, second sector, release motive and opinion.
        const Expected rows[] = {{1, sectors.at(0, 1).toLongLong(), blockMotive.at(0, 1).toLongLong(), note,
                                  beforeBlock, afterBlock},
                                 {0, sectors.at(1, 1).toLongLong(), releaseMotive.at(0, 1).toLongLong(),
                                  opinion, beforeRelease, afterRelease}};
        for (int r = 0; r < 2; ++r) {
            const Expected& e = rows[r];
            EXPECT_EQ(history.at(r, 0).toInt(), e.blocked) << id.toStdString();
            EXPECT_EQ(history.at(r, 1).toLongLong(), e.sector) << id.toStdString();
            EXPECT_EQ(history.at(r, 2).toLongLong(), e.motive) << id.toStdString();
            EXPECT_EQ(history.at(r, 3).toString(), user) << id.toStdString();
            EXPECT_EQ(history.at(r, 4).toLongLong(), record) << id.toStdString();
            EXPECT_EQ(history.at(r, 5).toString(), document) << id.toStdString();
            EXPECT_EQ(history.at(r, 6).toString(), e.text) << id.toStdString();
            const QDateTime at = asDateTime(history.at(r, 7));
            EXPECT_GE(at, e.from.addSecs(-1)) << id.toStdString();
            EXPECT_LE(at, e.to.addSecs(1)) << id.toStdString();
        }
    }

    // The labels' flags are as before, and nothing else changed: the new record, its six history rows
    // and the release's key list (list 9: the record; list 1 emptied) are the only new rows.
    QSet<qint64> blockedAfter;
    {
        const platform::ResultSet rs = plant->sql(
            QStringLiteral("SELECT ID_LOTE_ENTRADA FROM KELDA_PCP.LOTE_ENTRADA WHERE BLOQUEADO = 1"));
        for (int r = 0; r < rs.rowCount(); ++r)
            blockedAfter.insert(rs.at(r, 0).toLongLong());
    }
    // The set of blocked labels must equal the set before the test, so the three labels are free
    // again and no other flag moved.
    EXPECT_EQ(blockedAfter, blockedBefore);
    // CLAUSULA_IN is read through the host's session, the one the module was given. It must hold a
    // single row, list 9 with the record's id.
    const platform::ResultSet keys = host->execute(
        QStringLiteral("SELECT CHAVE, NUMERO FROM KELDA.CLAUSULA_IN ORDER BY CHAVE, NUMERO"), {});
    ASSERT_EQ(keys.rowCount(), 1);
    EXPECT_EQ(keys.at(0, 0).toInt(), 9);
    EXPECT_EQ(keys.at(0, 1).toLongLong(), record);
    // The expected counts are the earlier snapshot plus the new rows. expected[table] gives 0 for
    // a table absent before, so any new table with rows fails here.
    std::map<QString, qint64> expected = before;
    expected[QStringLiteral("KELDA_PCP.BLOQUEIO_LOTE_ENTRADA")] += 1;
    expected[QStringLiteral("KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA")] += 6;
    expected[QStringLiteral("KELDA.CLAUSULA_IN_SESSAO")] += 1;
    const std::map<QString, qint64> after = tableCounts();
    for (const auto& [table, count] : after)
        EXPECT_EQ(count, expected[table]) << table.toStdString();
    // The equal sizes also fail the test if a table vanished, which the loop over after cannot
    // see.
    EXPECT_EQ(after.size(), before.size());
}

// Each test runs the same road and differs only in how the document is released.
TEST_P(MainRoadTest, BlockThreeLabelsThenReleaseTheirDocument)
{
    blockThreeLabelsThenReleaseTheirDocument(Release::Ticked);
}

TEST_P(MainRoadTest, BlockThreeLabelsThenReleaseThemFromTheDocumentDetail)
{
    blockThreeLabelsThenReleaseTheirDocument(Release::Detail);
}

// A label of the demo plant looked up as the operator does: double-clicked on the labels tab, its facts and
// history read, its traceability and its addressing history opened and closed with Esc, and Esc back to
// the quality screen.
TEST_P(MainRoadTest, ALabelsInquiryWithItsTraceabilityAndAddressing)
{
    // A bone-in label with its quarters and an addressing history, the only label of its number.
    const platform::ResultSet found = plant->sql(QStringLiteral(
        "SELECT A.CODIGO_EMPRESA, L.CODIGO_ALMOXARIFADO, L.NUMERO_CAIXA FROM KELDA_PCP.LOTE_ENTRADA L "
        "JOIN KELDA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO "
        "JOIN KELDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO "
        "WHERE P.TIPO_CLASSIFICACAO = 'CCO' AND L.ID_ENDERECO_ALMOXARIFADO IS NOT NULL "
        "AND EXISTS (SELECT 1 FROM KELDA_PCP.QUARTEIO Q WHERE Q.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA "
        "AND Q.ID_TABELA_PCP = L.ID_TABELA_PCP) "
        "AND EXISTS (SELECT 1 FROM KELDA_PCP.ENDERECAMENTO_CAIXA E WHERE E.ID_LOTE_ENTRADA = "
        "L.ID_LOTE_ENTRADA) "
        "AND (SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA O WHERE O.NUMERO_CAIXA = L.NUMERO_CAIXA) = 1 "
        "ORDER BY L.ID_LOTE_ENTRADA"));
    ASSERT_GT(found.rowCount(), 0) << "the demo plant has no addressed bone-in label with its quarters";
    const int company = found.at(0, 0).toInt();
    const int location = found.at(0, 1).toInt();
    const QString number = found.at(0, 2).toString();

    openHostSession(company);
    leaveHandOverRows(company);
    dbSync(0, host.get(), 0);
    openScreen(0, 0);
    QWidget* s = screen();
    ASSERT_NE(s, nullptr) << "the screen did not show";
    activate(s);
    type(s, "edtEmpresa", QString::number(company));
    type(s, "edtAlmoxarifado", QString::number(location));
    for (QRadioButton* b : child<QWidget>(s, "RdG_Situacao")->findChildren<QRadioButton*>())
        if (b->text() == QStringLiteral("Todos")) b->click();
    EXPECT_TRUE(aguardaPesquisa(s));
    {
        Operator op;
        click(s, "B_Localizar");
        EXPECT_TRUE(op.unexpected.isEmpty()) << op.unexpected.join(QLatin1Char('\n')).toStdString();
    }
    Grid labels(s, "cxGridLoteEntrada");
    const int row = labels.find(QStringLiteral("Etiqueta"), number);
    ASSERT_GE(row, 0) << number.toStdString();

    // All three counts start at -1, so a window that never opened leaves a value that fails its
    // greater-than-zero check.
    int traceRows = -1, stays = -1, events = -1;
    QString product, status;
    // The traceability and addressing windows open from inside the inquiry's action. The Operator
    // answers each while the inquiry still waits under it, and Esc on each returns control to that
    // action, which finally closes the inquiry with Esc.
    Operator op({{QStringLiteral("Consulta Etiqueta"),
                  [&](QWidget* inquiry) {
                      product = child<QLabel>(inquiry, "txtDescricao")->text();
                      status = child<QLabel>(inquiry, "txtStatus")->text();
                      // Events are counted as QFrame children whose object name begins with
                      // "Evento".
                      events = child<QWidget>(inquiry, "ctrlgrdOperacao")
                                   ->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^Evento")))
                                   .size();
                      click(inquiry, "B_DetalhesEtiqueta");
                      // A click on the address label opens the addressing history, the third
                      // expected window.
                      QTest::mouseClick(child<QLabel>(inquiry, "lblEndereco"), Qt::LeftButton);
                      QTest::keyClick(inquiry, Qt::Key_Escape);
                  }},
                 {QStringLiteral("Detalhes Rastreabilidade"),
                  [&](QWidget* d) {
                      traceRows = Grid(d, "Grid_Detalhe").rows();
                      QTest::keyClick(d, Qt::Key_Escape);
                  }},
                 {QStringLiteral("Movimentação de Endereçamento"), [&](QWidget* d) {
                      stays = Grid(d, "Grid_Enderecamento").rows();
                      QTest::keyClick(d, Qt::Key_Escape);
                  }}});
    // The double click opens the inquiry, and all three steps are answered before it returns.
    labels.doubleClick(row, QStringLiteral("Etiqueta"));
    EXPECT_TRUE(op.done()) << op.seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(op.unexpected.isEmpty()) << op.unexpected.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(product.isEmpty());
    EXPECT_FALSE(status.isEmpty());
    EXPECT_GT(events, 0);
    EXPECT_GT(traceRows, 0);
    EXPECT_GT(stays, 0);
    // No modal window remains once the inquiry has closed.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Esc brought the operator back to the screen";
}

INSTANTIATE_ON_BOTH_BACKENDS(MainRoadTest);

} // namespace

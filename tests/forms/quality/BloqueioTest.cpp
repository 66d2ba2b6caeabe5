// Blocking and unblocking driven through the quality-control screen and the block dialog as the
// operator drives them, then reading every table the write touched: block records, block history,
// the labels' flags and the session's key lists.

#include <tests/support/AguardaPesquisa.h>
#include <tests/support/TelaQualidadeTest.h>

#include <forms/quality/U_BloqueioProducaoDetalhe.h>
#include <platform/core/Exception.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// Drives the quality-control block screen the way an operator does and then checks every table the
// write touched. Each test seeds labels and block records, opens the screen with abre, searches
// with localiza and ticks rows with marcaEtiquetas or marcaDocumentos. It then runs bloqueia or
// desbloqueia, whose polling timer fills and leaves the detail dialog while the screen's command
// is blocked in it. Results are read from the block records, the history rows, the labels'
// BLOQUEADO flags, the session's CLAUSULA_IN key lists and dialogs->record. The message constants
// below are compared with dialogs->record, wrapped by aviso, confirma or an "information: " or
// "error: " prefix.
const QString kNadaSelecionado =
    QStringLiteral("ATENÇÃO! É necessário selecionar as Etiquetas para realizar esta operação!");
// Asked before every block; a test that expects only this entry in dialogs->record proves no other
// message came between the confirmation and the write.
const QString kConfirmaBloqueio = QStringLiteral("Confirma o Bloqueio dos Produtos selecionados?");
const QString kConfirmaDocumentos =
    QStringLiteral("Confirma o Desbloqueio do(s) Documento(s) selecionado(s)?");
// The release confirmation differs by tab: kConfirmaDocumentos appears when records are released
// from the documents tab and kConfirmaProdutos when labels are unblocked one by one, so tests use
// it to tell which path ran.
const QString kConfirmaProdutos = QStringLiteral("Confirma o Desbloqueio do(s) Produto(s) selecionado(s)?");
// Shown before the dialog opens when a ticked label's status is not one of the three named; the
// refused-status test triggers it with an expedited label placed between two free ones.
const QString kStatusRecusado =
    QStringLiteral("ATENÇÃO! É necessário selecionar somente Produto(s) com Status (Produzida | Devolvida | "
                   "Recepcionada) para realizar esta "
                   "operação. Por favor verifique.");
// The "inválido" pair is shown for a zero or empty sector or motive; the "não localizado" pair
// further down is shown for a code that exists but is not offered, or does not exist.
const QString kSetorInvalido = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário informar um Setor Responsável Válido. Por favor verifique.");
const QString kMotivoInvalido =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário informar um Motivo Válido. Por favor verifique.");
// Only the block asks for a document number; a number made only of blanks counts as empty here,
// although leading blanks are kept when the rest is text.
const QString kSemDocumento =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário informar o campo \"Número Documento\".");
// An empty or all-blank opinion gets this text; a text that is still ten characters or shorter
// after trimming gets kParecerCurto instead.
const QString kSemParecer =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Para realizar o Desbloqueio, é necessário informar o Parecer!.");
const QString kParecerCurto =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Para realizar o Desbloqueio, é necessário informar o Parecer com "
                   "valor maior que 10 caracteres!.");
// Refused codes keep the dialog open: inactive or unknown motives, and motives of the other kind
// (an unblock motive while blocking and the reverse).
const QString kMotivoNaoLocalizado =
    QStringLiteral("ATENÇÃO! MotivoBloqueio não localizada.Por favor verifique.");
const QString kSetorNaoLocalizado =
    QStringLiteral("ATENÇÃO! SetorResponsavel não localizada.Por favor verifique.");
// Information texts shown after a write that found some ticked labels already taken by another
// operator. The counts are written into the text, so kUmaDesbloqueada fits only a release of two
// labels in which one was skipped.
const QString kNenhumaBloqueada = QStringLiteral(
    "Nenhuma etiqueta foi bloqueada: todas as etiquetas selecionadas já foram bloqueadas por outro usuário.");
const QString kUmaDesbloqueada = QStringLiteral(
    "1 etiqueta(s) desbloqueada(s). As demais 1 já foram desbloqueadas ou bloqueadas com documento por outro "
    "usuário.");
const QString kNenhumaDesbloqueada = QStringLiteral(
    "Nenhuma etiqueta foi desbloqueada: todas as etiquetas selecionadas já foram desbloqueadas "
    "ou bloqueadas com documento por outro usuário.");
// Shown by the labels tab's Desbloquear when a ticked label is not blocked; the check runs before
// the dialog opens.
const QString kDesbloquearSomenteBloqueadas =
    QStringLiteral("Para utilizar o botão \"Desbloquear\" é necessário selecionar registros bloqueados! Por "
                   "favor, refaça a seleção!");

// dialogs->record keeps each message as "kind: text"; aviso builds the entry for a warning so that
// expectations read like the screen's own texts.
QString aviso(const QString& t)
{
    return QStringLiteral("warning: ") + t;
}
// Same form for a confirmation question; the answer comes from dialogs->confirmAnswers, not from
// the record.
QString confirma(const QString& t)
{
    return QStringLiteral("confirm: ") + t;
}

// Date columns come back as QDateTime on one backend and as text on the other; both are turned
// into QDateTime so that tests can compare them with the server clock.
QDateTime comoData(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    // Text is cut to its first 19 characters, the length of "yyyy-MM-dd HH:mm:ss", so fractional
    // seconds or a zone suffix are dropped before parsing; text that still does not match gives an
    // invalid QDateTime.
    return QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// What the operator does in the block dialog. A field left unset keeps what the dialog shows.
struct Campos
{
    // Sector 1 and motive 1 are the active sector and block motive seeded in SetUp, so a default
    // Campos is a block the dialog accepts; nullopt leaves the field as the dialog opened it.
    std::optional<double> setor = 1;
    std::optional<double> motivo = 1;
    // Typed only while the dialog's document field is enabled; on the release of a single document
    // the field is disabled and keeps the record's number.
    std::optional<QString> documento = QStringLiteral("DOC-1");
    std::optional<QString> observacao = QStringLiteral("Lote com suspeita de contaminação");
};
// Grava presses Bloquear, Sair presses Sair, and Esc sends the Escape key to a field inside the
// dialog.
enum class Saida { Grava, Sair, Esc };

// What happened to the dialog.
struct Janela
{
    // abriu stays false when a check or a "no" answer stopped the command before the dialog
    // showed.
    bool abriu = false;
    bool ficouAberta = false; // still open after "Bloquear": a check refused the write
    // -1 means no result was read; a dialog closed by the ten-second guard reports 99.
    int resultado = -1;
    QString titulo;
    // Read as soon as the dialog is visible, before antes runs or any field is filled, so these
    // two fields show what the dialog offered on its own.
    QString documentoMostrado;
    bool documentoHabilitado = true;
};

// Screen fixture for block tests: it keeps the ids of the seeded sector and motives, the helpers
// that drive the screen and its dialog, and readers that query the tables through plant.
class BloqueioTest : public TelaQualidadeTest
{
protected:
    // Each test starts from the base fixture's screen and data; a skipped backend returns before
    // anything is seeded.
    void SetUp() override
    {
        TelaQualidadeTest::SetUp();
        if (IsSkipped()) return;
        // The sector and motive codes here are the ones Campos defaults and desbloqueio refer to:
        // sector 1, block motive 1 ("B"), unblock motive 2 ("D").
        setor = fx->setor(1, QStringLiteral("QUALIDADE"));
        // Sector 2 and motive 3 get a trailing 0 and are the codes the not-offered test expects
        // the dialog to refuse.
        fx->setor(2, QStringLiteral("SETOR DESATIVADO"), 0);
        motivoB = fx->motivo(1, QStringLiteral("SUSPEITA DE CONTAMINACAO"), QStringLiteral("B"));
        motivoD = fx->motivo(2, QStringLiteral("LIBERADO APOS ANALISE"), QStringLiteral("D"));
        fx->motivo(3, QStringLiteral("MOTIVO DESATIVADO"), QStringLiteral("B"), 0);
        // Read through the screen's own session, so it is the login that the USUARIO columns of a
        // write are compared against.
        usuario = session->execute(QStringLiteral("SELECT usuario() FROM DUAL"), {}).at(0, 0).toString();
    }

    // The screen on the labels tab with company 1 and stock location 10; `situacao` 0 lists unblocked
    // labels, 1 blocked ones, 2 all.
    TF_BloqueioProducao& abre(int situacao = 0)
    {
        // Company and stock location are set before the situation option, so the filters are
        // complete by the time the situation changes.
        mostraTela();
        t->edtEmpresa->setValue(1);
        t->edtAlmoxarifado->setValue(10);
        t->RdG_Situacao->setItemIndex(situacao);
        t->RdG_SituacaoEtiquetas->setItemIndex(1);
        // aberturas counts opened signals of both grids' queries from here on; tests compare it
        // before and after a write to tell whether the screen searched again.
        aberturas = 0;
        for (platform::Query* q : {t->Q_LoteEntrada, t->Qr_Bloqueio_Lote_Entrada})
            QObject::connect(q, &platform::Query::opened, t.get(), [this] { ++aberturas; });
        // Earlier messages, such as those raised while the screen was set up, are dropped so that
        // each test's expectation starts here.
        dialogs->record.clear();
        return *t;
    }
    void localiza()
    {
        // EXPECT rather than ASSERT: a search that does not finish is reported, but the test goes
        // on and fails on the grid checks.
        t->B_Localizar->click();
        EXPECT_TRUE(aguardaPesquisa(t.get()));
    }

    // Ticks the first grid row of each label, as a click in its check box does.
    void marcaEtiquetas(const QStringList& numeros)
    {
        // Rows are matched by NUMERO_CAIXA in view order, so with two rows of the same number only
        // the first one shown gets ticked.
        const platform::Query& q = *t->Q_LoteEntrada;
        // rowsInViewOrder maps a view position to a query row: i is the model row that receives
        // the check, ordem.at(i) is the row whose value is read.
        const QList<int> ordem = t->cxGridLoteEntrada->rowsInViewOrder();
        QAbstractItemModel* m = t->cxGridLoteEntrada->view()->model();
        for (const QString& n : numeros) {
            int achou = -1;
            for (int i = 0; i < ordem.size() && achou < 0; ++i)
                if (q.value(ordem.at(i), q.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString() == n)
                    achou = i;
            // A missing label fails the test and leaves this helper, so the labels after it are
            // not ticked.
            ASSERT_GE(achou, 0) << "label " << n.toStdString() << " is not listed";
            // Setting CheckStateRole on column 0 goes through the model as a click on the check
            // box does, so the screen's selection count and SELECIONADO field follow.
            m->setData(m->index(achou, 0), Qt::Checked, Qt::CheckStateRole);
        }
    }
    void abaDocumentos()
    {
        // Showing the tab starts its search; the wait keeps marcaDocumentos from reading a query
        // that is still opening.
        t->PgC_ControleQualidade->setCurrentWidget(t->TbS_DocumentosBloqueados);
        EXPECT_TRUE(aguardaPesquisa(t.get()));
    }
    void marcaDocumentos(const QList<qint64>& ids)
    {
        // Matches rows by ID_BLOQUEIO_LOTE_ENTRADA; the query must already be open, which
        // abaDocumentos ensures.
        const platform::Query& q = *t->Qr_Bloqueio_Lote_Entrada;
        ASSERT_TRUE(q.active());
        const QList<int> ordem = t->Grid_DocumentosBloqueados->rowsInViewOrder();
        QAbstractItemModel* m = t->Grid_DocumentosBloqueados->view()->model();
        for (qint64 id : ids) {
            int achou = -1;
            for (int i = 0; i < ordem.size() && achou < 0; ++i)
                if (q.value(ordem.at(i), q.fieldIndex(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")))
                        .toLongLong() == id)
                    achou = i;
            ASSERT_GE(achou, 0) << "block record " << id << " is not listed";
            m->setData(m->index(achou, 0), Qt::Checked, Qt::CheckStateRole);
            // With several ids the cursor ends on the last one's row; the release dialog shows
            // that record's document only when a single record is marked.
            t->Qr_Bloqueio_Lote_Entrada->moveTo(
                ordem.at(achou)); // the operator's click also moves the cursor
        }
    }

    // Runs a screen command; when it shows the block dialog, `antes` runs in it, the fields are filled,
    // and the operator leaves as `saida` says. A dialog a check keeps open is left with Sair.
    Janela opera(const std::function<void()>& comando, const Campos& c = {}, Saida saida = Saida::Grava,
                 const std::function<void(TF_BloqueioProducaoDetalhe&)>& antes = {})
    {
        // The command shows the dialog modally and does not return until it closes, so the dialog
        // is handled from a timer that fires inside the dialog's own event loop.
        Janela j;
        // Polls until the dialog is up (the command may run events of its own before showing it).
        QTimer vigia;
        vigia.setInterval(5);
        // The lambda captures j, c, saida and antes by reference; this holds because the timer is
        // stopped before opera returns.
        QObject::connect(&vigia, &QTimer::timeout, t.get(), [&] {
            // The active modal widget is tried first; the search among the screen's children
            // covers a dialog that is shown but not yet the active modal one.
            auto* d = qobject_cast<TF_BloqueioProducaoDetalhe*>(QApplication::activeModalWidget());
            if (!d) d = t->findChild<TF_BloqueioProducaoDetalhe*>();
            // Until the dialog is visible its fields may not be ready, so the handler returns and
            // polls again five milliseconds later.
            if (!d || !d->isVisible()) return;
            // Stopped before any click, so the events the clicks run cannot enter this handler a
            // second time.
            vigia.stop();
            j.abriu = true;
            j.titulo = d->windowTitle();
            j.documentoMostrado = d->Edt_NumeroDocumento->text();
            j.documentoHabilitado = d->Edt_NumeroDocumento->isEnabled();
            // QPointer turns null if the dialog is destroyed when it closes, so the checks after
            // the click never touch a deleted widget.
            QPointer<TF_BloqueioProducaoDetalhe> vivo(d);
            // Guard against a check that opens a message nobody answers: the dialog is closed
            // after ten seconds with result 99, which no expectation accepts.
            QTimer::singleShot(10000, d, [d] { d->done(99); }); // never hang
            // antes runs before the fields are filled, the point between the operator's selection
            // and the write; tests use it to write as another operator.
            if (antes) antes(*d);
            if (c.setor) d->edtSetorResponsavel->setValue(*c.setor);
            if (c.motivo) d->edtMotivoBloqueio->setValue(*c.motivo);
            // A disabled document field is left alone, so Campos' default "DOC-1" never replaces a
            // number the dialog shows for a single record.
            if (c.documento && d->Edt_NumeroDocumento->isEnabled())
                d->Edt_NumeroDocumento->setText(*c.documento);
            if (c.observacao) d->Memo_Observacao->setPlainText(*c.observacao);
            switch (saida) {
            case Saida::Grava:
                d->B_Bloquear->click();
                break;
            case Saida::Sair:
                d->B_Sair->click();
                break;
            case Saida::Esc:
                // Focus goes to a field inside the dialog first, so the Escape key is handled by
                // the dialog and not by the screen behind it.
                d->edtSetorResponsavel->setFocus();
                QTest::keyClick(d->edtSetorResponsavel, Qt::Key_Escape);
                break;
            }
            // Still visible after the exit means a check refused the write; pressing Sair lets the
            // command return so that the test can read its messages.
            if (vivo && vivo->isVisible()) {
                j.ficouAberta = true;
                vivo->B_Sair->click();
            }
            // Read only when the dialog still exists; tests expect Accepted after a confirmed
            // write and Rejected after Sair, Esc, a refusal or a failed write.
            if (vivo) j.resultado = vivo->result();
        });
        // Started before the command and stopped after it, so a command that never shows a dialog
        // (a "no" answer or a refusal) leaves no timer running.
        vigia.start();
        comando();
        vigia.stop();
        // A write the operator confirmed searches the screen again.
        EXPECT_TRUE(aguardaPesquisa(t.get()));
        return j;
    }
    Janela bloqueia(const Campos& c = {}, Saida s = Saida::Grava,
                    const std::function<void(TF_BloqueioProducaoDetalhe&)>& antes = {})
    {
        return opera([this] { t->B_Bloquear->click(); }, c, s, antes);
    }
    // The unblock dialog's fields: sector 1, unblock motive 2, an opinion long enough.
    static Campos desbloqueio(const QString& parecer = QStringLiteral("Análise laboratorial negativa"))
    {
        // Sector stays 1 and motive becomes the unblock motive 2; the document is reset so the
        // dialog's field is never typed into on a release.
        Campos c;
        c.motivo = 2;
        // With no document to type, an enabled field keeps whatever the dialog showed, which a
        // release of labels leaves empty.
        c.documento.reset();
        c.observacao = parecer;
        return c;
    }
    Janela desbloqueia(const Campos& c = desbloqueio(), Saida s = Saida::Grava)
    {
        return opera([this] { t->B_Desbloquear->click(); }, c, s);
    }

    // ----- reading the plant --------------------------------------------------------------------
    QList<QVariantList> linhas(const QString& sql, const std::vector<QVariant>& v = {})
    {
        // Copies the result set cell by cell into plain lists, so that tests can index rows and
        // columns without keeping the result set.
        const platform::ResultSet rs = plant->sql(sql, v);
        QList<QVariantList> out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QVariantList l;
            for (int c = 0; c < rs.columnCount(); ++c)
                l << rs.at(r, c);
            out << l;
        }
        return out;
    }
    QStringList dump(const QString& sql)
    {
        QStringList out;
        // Each row becomes its cells joined by "|", with nulls rendered by celula; comparing two
        // dumps taken before and after a write catches any changed, added or removed row.
        for (const QVariantList& l : linhas(sql)) {
            QStringList cs;
            for (const QVariant& v : l)
                cs << celula(v);
            out << cs.join(QLatin1Char('|'));
        }
        return out;
    }
    // Every row of every table a block or unblock writes.
    QStringList estado()
    {
        // Block records and history rows are dumped whole, but labels only by id and flag, so
        // other label columns may change without failing an estado comparison.
        return dump(QStringLiteral(
                   "SELECT * FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA ORDER BY ID_BLOQUEIO_LOTE_ENTRADA")) +
               dump(QStringLiteral("SELECT * FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA ORDER BY "
                                   "ID_HIST_BLOQUEIO_LOTE_ENTRADA")) +
               dump(QStringLiteral(
                   "SELECT ID_LOTE_ENTRADA, BLOQUEADO FROM KELDA_PCP.LOTE_ENTRADA ORDER BY ID_LOTE_ENTRADA"));
    }
    QVariant flag(qint64 lote)
    {
        // Returns the raw value, so a null flag can be told apart from 0 by a caller that needs
        // to.
        return plant->scalar(
            QStringLiteral("SELECT BLOQUEADO FROM KELDA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = ?"), {lote});
    }
    qint64 conta(const QString& sql, const std::vector<QVariant>& v = {})
    {
        return plant->scalar(sql, v).toLongLong();
    }
    qint64 historicos()
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA"));
    }
    qint64 registros()
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"));
    }
    qint64 ultimoRegistro()
    {
        // COALESCE gives 0 on an empty table, so "ID > ultimoRegistro()" selects exactly the
        // records written afterwards even when none existed before.
        return conta(QStringLiteral(
            "SELECT COALESCE(MAX(ID_BLOQUEIO_LOTE_ENTRADA), 0) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"));
    }
    // The history of a label, oldest first: BLOQUEADO, ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO,
    // OBSERVACAO_PARECER.
    QStringList historia(qint64 lote)
    {
        // Each entry reads "flag record document"; a null renders as "<null>", so an unblock by
        // label reads "0 <null> <null>". Rows of the same second are ordered by history id.
        QStringList out;
        for (const QVariantList& l :
             linhas(QStringLiteral(
                        "SELECT BLOQUEADO, ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO FROM "
                        "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA "
                        "WHERE ID_LOTE_ENTRADA = ? ORDER BY DATA_OPERACAO, ID_HIST_BLOQUEIO_LOTE_ENTRADA"),
                    {lote}))
            out << QStringLiteral("%1 %2 %3").arg(celula(l[0]), celula(l[1]), celula(l[2]));
        return out;
    }
    // The session's key list, sorted.
    QList<qint64> lista(int chave)
    {
        // Read through the screen's session, where the command leaves its key lists; SQLite takes
        // ?1 placeholders and the other backend $1.
        const platform::ResultSet rs = session->execute(
            session->kind() == platform::Session::Kind::SQLite
                ? QStringLiteral("SELECT NUMERO FROM KELDA.CLAUSULA_IN WHERE CHAVE = ?1 ORDER BY NUMERO")
                : QStringLiteral("SELECT NUMERO FROM KELDA.CLAUSULA_IN WHERE CHAVE = $1 ORDER BY NUMERO"),
            {chave});
        QList<qint64> out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << qint64(rs.at(r, 0).toDouble());
        return out;
    }
    QDateTime agoraServidor()
    {
        // The server clock read with sysdate(); tests read it before and after a write to bracket
        // the dates the write stores.
        return comoData(plant->scalar(QStringLiteral("SELECT sysdate() FROM DUAL")));
    }

    // A history row written as another part of the suite (or another operator) writes it.
    void historico(qint64 lote, int bloqueado, const QVariant& registro, const QDateTime& data,
                   const QVariant& documento = {})
    {
        // Written under user OUTRO, as another workstation would; a null registro and documento
        // give a row tied to no record, the form an unblock by label takes.
        plant->sql(
            QStringLiteral(
                "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, BLOQUEADO, "
                "DATA_OPERACAO, "
                "USUARIO, ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO) VALUES (?, ?, ?, 'OUTRO', ?, ?)"),
            {lote, bloqueado, data, registro, documento});
        // The flag is set to the new row's value, so the label's flag agrees with its newest
        // history row, as after a real write.
        plant->sql(
            QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = ? WHERE ID_LOTE_ENTRADA = ?"),
            {bloqueado, lote});
    }
    qint64 etiqueta(const QString& numero) { return fx->etiqueta({.numero = numero}); }
    qint64 bloqueioComDocumento(const QList<qint64>& lotes, const QString& documento,
                                const QDateTime& data = QDateTime(QDate(2024, 3, 12), QTime(9, 0)))
    {
        // An empty lotes creates a record with no history rows, which tests then fill by hand; an
        // empty documento creates a record without document number.
        return fx->bloqueia(lotes, {.data = data, .documento = documento, .setor = setor, .motivo = motivoB});
    }

    qint64 setor = 0, motivoB = 0, motivoD = 0;
    QString usuario;
    // Incremented by the connections made in abre and reset there; it counts searches, the
    // operator's own included.
    int aberturas = 0;
};

} // namespace

// ----- blocking ----------------------------------------------------------------------------------

TEST_P(BloqueioTest, BlockWritesOneRecordAndOneHistoryRowPerTickedLabel)
{
    // The server's clock runs ten days ahead of this workstation: every date written must be the server's.
    plant->sql(QStringLiteral(
        "INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('DESLOCAMENTO_RELOGIO', '864000')"));
    // D is never ticked: its flag staying 0 proves the block writes only ticked labels.
    const qint64 a = etiqueta(QStringLiteral("A")), b = etiqueta(QStringLiteral("B")),
                 c = etiqueta(QStringLiteral("C"));
    const qint64 d = etiqueta(QStringLiteral("D"));
    abre();
    localiza();
    // Ticked out of order; the key list is sorted, so it still reads a, b, c.
    marcaEtiquetas({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")});
    // One answer for the single confirmation; the dialog itself is driven by opera.
    dialogs->confirmAnswers = {true};
    // Read through plant around the write: any date stored by the write must fall between these
    // two readings.
    const QDateTime antes = agoraServidor();
    const Janela j = bloqueia();
    const QDateTime depois = agoraServidor();

    EXPECT_TRUE(j.abriu);
    EXPECT_FALSE(j.ficouAberta);
    EXPECT_EQ(j.resultado, int(QDialog::Accepted));
    EXPECT_EQ(j.titulo, QStringLiteral("Bloquear Produção"));
    EXPECT_EQ(dialogs->record, QStringList{confirma(kConfirmaBloqueio)});
    // Key list 1 holds exactly the ticked labels, list 9 nothing.
    EXPECT_EQ(lista(1), (QList<qint64>{a, b, c}));
    // List 9 holds record ids when documents are released; a block fills list 1 only.
    EXPECT_TRUE(lista(9).isEmpty());

    // Read without ORDER BY, which is enough because exactly one record must exist.
    const QList<QVariantList> reg =
        linhas(QStringLiteral("SELECT ID_BLOQUEIO_LOTE_ENTRADA, CODIGO_EMPRESA, ID_SETOR_INDUSTRIA, "
                              "ID_MOTIVO_BLOQUEIO, NUMERO_DOCUMENTO, OBSERVACAO, "
                              "USUARIO_BLOQUEIO, DATA_BLOQUEIO, PARECER_DESBLOQUEIO, USUARIO_DESBLOQUEIO, "
                              "DATA_DESBLOQUEIO, ID_BOLETIM_OCORRENCIA_DEV "
                              "FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"));
    // One record for the whole block, however many labels were ticked.
    ASSERT_EQ(reg.size(), 1);
    const QVariantList& r = reg.first();
    const qint64 id = r[0].toLongLong();
    EXPECT_EQ(r[1].toLongLong(), 1);
    EXPECT_EQ(r[2].toLongLong(), setor);
    EXPECT_EQ(r[3].toLongLong(), motivoB);
    EXPECT_EQ(r[4].toString(), QStringLiteral("DOC-1"));
    EXPECT_EQ(r[5].toString(), QStringLiteral("Lote com suspeita de contaminação"));
    EXPECT_EQ(r[6].toString(), usuario);
    const QDateTime data = comoData(r[7]);
    // The stored block date must be the server's time; with DESLOCAMENTO_RELOGIO at 864000 seconds
    // (10 × 86400) it lies ten days ahead of the workstation.
    EXPECT_TRUE(antes <= data && data <= depois) << celula(r[7]).toStdString();
    // More than nine days past the local clock: a date taken from the workstation would be about
    // the same as now and fail here.
    EXPECT_GT(data, QDateTime::currentDateTime().addDays(9)) << "the workstation's clock was written";
    // Columns 8 to 11 (opinion, unblocking user and date, occurrence bulletin) stay null on a
    // fresh block.
    for (int i = 8; i <= 11; ++i)
        EXPECT_TRUE(r[i].isNull()) << "column " << i;

    // One history row per ticked label, each carrying the record id, sector, motive, document and
    // observation of the block.
    const QList<QVariantList> h =
        linhas(QStringLiteral("SELECT ID_LOTE_ENTRADA, ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, BLOQUEADO, "
                              "DATA_OPERACAO, USUARIO, ID_BLOQUEIO_LOTE_ENTRADA, "
                              "NUMERO_DOCUMENTO, OBSERVACAO_PARECER FROM "
                              "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA ORDER BY ID_LOTE_ENTRADA"));
    ASSERT_EQ(h.size(), 3);
    QList<qint64> lotes;
    for (const QVariantList& l : h) {
        lotes << l[0].toLongLong();
        EXPECT_EQ(l[1].toLongLong(), setor);
        EXPECT_EQ(l[2].toLongLong(), motivoB);
        EXPECT_EQ(l[3].toLongLong(), 1);
        const QDateTime op = comoData(l[4]);
        EXPECT_TRUE(antes <= op && op <= depois) << celula(l[4]).toStdString();
        EXPECT_EQ(l[5].toString(), usuario);
        EXPECT_EQ(l[6].toLongLong(), id);
        EXPECT_EQ(l[7].toString(), QStringLiteral("DOC-1"));
        EXPECT_EQ(l[8].toString(), QStringLiteral("Lote com suspeita de contaminação"));
    }
    // Ordered by ID_LOTE_ENTRADA, and a, b, c were created in that order, so the list matches
    // regardless of how they were ticked.
    EXPECT_EQ(lotes, (QList<qint64>{a, b, c}));
    for (qint64 l : {a, b, c})
        EXPECT_EQ(flag(l).toLongLong(), 1);
    EXPECT_EQ(flag(d).toLongLong(), 0);
    // The screen was searched again (after the operator's own search): the unblocked-labels list now
    // holds D only, unmarked.
    EXPECT_EQ(aberturas, 2);
    // The refresh after the block left only D in the unblocked list; the write cleared the marks,
    // as the open query shows one unmarked row.
    ASSERT_TRUE(t->Q_LoteEntrada->active());
    ASSERT_EQ(t->Q_LoteEntrada->recordCount(), 1);
    EXPECT_EQ(t->Q_LoteEntrada->asString(QStringLiteral("NUMERO_CAIXA")), QStringLiteral("D"));
}

TEST_P(BloqueioTest, RefusedStatusStopsOnTheRefusedRowWritingNothing)
{
    etiqueta(QStringLiteral("A"));
    // An expedited label with an order item; its status is not one the block accepts, and it is
    // ticked between two free labels.
    fx->etiqueta({.numero = QStringLiteral("X"), .expedido = 1, .itemPedidoLote = fx->itemPedidoLote()});
    etiqueta(QStringLiteral("B"));
    abre();
    localiza();
    // A key list left by an earlier command.
    session->execute(QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 777)"), {});
    // X sits between A and B, so the check that stops at X has already passed A but never reaches
    // B.
    marcaEtiquetas({QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("B")});
    // Snapshot after ticking: the refusal must leave all three tables exactly as here.
    const QStringList antes = estado();
    dialogs->confirmAnswers = {true};
    const Janela j = bloqueia();
    // The status check runs before the dialog, so the dialog never opens and no confirmation is
    // recorded.
    EXPECT_FALSE(j.abriu);
    EXPECT_EQ(dialogs->record, QStringList{aviso(kStatusRecusado)});
    // The key lists are filled by the write only: refused before it, they are as they were.
    const platform::Query& q = *t->Q_LoteEntrada;
    EXPECT_TRUE(lista(1).isEmpty());
    // The stale entry 777 under key 9 survives, which shows the lists are not touched before the
    // write runs.
    EXPECT_EQ(lista(9), QList<qint64>{777});
    // The check walks the marked rows with the query's cursor and leaves it on the first refused
    // row, X.
    EXPECT_EQ(q.asString(QStringLiteral("NUMERO_CAIXA")), QStringLiteral("X"))
        << "the query stays on the refused row";
    EXPECT_EQ(estado(), antes);
}

TEST_P(BloqueioTest, BlockedUnblockedAndBlockedAgainKeepsThreeRowsAndTheLatestCounts)
{
    const qint64 l = etiqueta(QStringLiteral("L"));
    abre();
    localiza();
    marcaEtiquetas({QStringLiteral("L")});
    dialogs->confirmAnswers = {true};
    // Same Campos for both blocks, with only the document changed, so the two history rows differ
    // by record and document alone.
    Campos c;
    c.documento = QStringLiteral("DOC-ANTIGO");
    ASSERT_EQ(bloqueia(c).resultado, int(QDialog::Accepted));
    // ultimoRegistro right after each block gives that block's id, because no other record is
    // written in between.
    const qint64 antigo = ultimoRegistro();

    abaDocumentos();
    marcaDocumentos({antigo});
    dialogs->confirmAnswers = {true};
    const Janela jd = desbloqueia();
    // With one record marked, the release dialog shows its document in a disabled field, so opera
    // leaves it untouched.
    EXPECT_EQ(jd.documentoMostrado, QStringLiteral("DOC-ANTIGO"));
    EXPECT_FALSE(jd.documentoHabilitado);
    ASSERT_EQ(jd.resultado, int(QDialog::Accepted));

    // Back to the labels tab for the second block; the search the tab starts is awaited before
    // localiza starts another.
    t->PgC_ControleQualidade->setCurrentWidget(t->TbS_Etiquetas);
    EXPECT_TRUE(aguardaPesquisa(t.get()));
    localiza();
    marcaEtiquetas({QStringLiteral("L")});
    dialogs->confirmAnswers = {true};
    c.documento = QStringLiteral("DOC-NOVO");
    ASSERT_EQ(bloqueia(c).resultado, int(QDialog::Accepted));
    const qint64 novo = ultimoRegistro();
    // The first entry is the confirmation of the release from the documents tab, between the
    // confirmations of the two blocks.
    EXPECT_EQ(dialogs->record, (QStringList{confirma(kConfirmaBloqueio), confirma(kConfirmaDocumentos),
                                            confirma(kConfirmaBloqueio)}));

    const QString a = QString::number(antigo), n = QString::number(novo);
    // Three rows, block, release and block again, each tied to the record written at that time;
    // the release row keeps the old record's document.
    EXPECT_EQ(historia(l), (QStringList{QStringLiteral("1 ") + a + QStringLiteral(" DOC-ANTIGO"),
                                        QStringLiteral("0 ") + a + QStringLiteral(" DOC-ANTIGO"),
                                        QStringLiteral("1 ") + n + QStringLiteral(" DOC-NOVO")}));
    // The view gives the newest row, and the labels tab shows its document.
    EXPECT_EQ(
        conta(QStringLiteral(
                  "SELECT COUNT(*) FROM KELDA_PCP.V_HIST_BLOQUEIO_LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = ?"),
              {l}),
        1);
    // The view has one row per label, the newest, so it points at the new record and not at the
    // released one.
    EXPECT_EQ(conta(QStringLiteral("SELECT ID_BLOQUEIO_LOTE_ENTRADA FROM "
                                   "KELDA_PCP.V_HIST_BLOQUEIO_LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = ?"),
                    {l}),
              novo);
    // Situation 1 lists blocked labels; the labels grid shows the document taken from the label's
    // newest history row.
    t->RdG_Situacao->setItemIndex(1);
    localiza();
    EXPECT_EQ(t->Q_LoteEntrada->asString(QStringLiteral("NUMERO_DOCUMENTO")), QStringLiteral("DOC-NOVO"));

    // Releasing the new record releases the label by its newest row.
    abaDocumentos();
    // Releasing the new record finds the label under it through its newest row and clears the
    // flag.
    marcaDocumentos({novo});
    dialogs->confirmAnswers = {true};
    ASSERT_EQ(desbloqueia().resultado, int(QDialog::Accepted));
    EXPECT_EQ(historia(l).last(), QStringLiteral("0 ") + n + QStringLiteral(" DOC-NOVO"));
    EXPECT_EQ(flag(l).toLongLong(), 0);
}

TEST_P(BloqueioTest, ReleaseChoosesTheLatestRowsWithinOneSecond)
{
    // History rows of one label written in the same second, oldest id first; the record released is R1.
    const QDateTime s(QDate(2024, 3, 12), QTime(9, 0));
    // Each case lists the history rows written for one label in a single second, so the choice of
    // the newest row falls to the history id.
    struct Caso
    {
        const char* nome;
        QList<int> linhas; // 1: block row of R1, 2: block row of R2, 0: unblock row without record
        int bandeira;      // the flag before the release
        int liberacoes;    // unblock rows of R1 the release writes
    };
    // For {1, 0, 2} the newest row belongs to R2: nothing is written and the flag stays 1. For {2,
    // 1} the newest row is R1's: one unblock row and the flag cleared.
    const Caso casos[] = {
        {"two block rows of R1", {1, 1}, 1, 2},
        {"blocked again under R2 after R1", {1, 2}, 1, 0},
        {"unblocked, then blocked under R2", {1, 0, 2}, 1, 0},
        {"unblocked last", {1, 0}, 0, 0},
        {"R1 after R2", {2, 1}, 1, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A label with no number and two records without labels per case, so each case starts with
        // history rows written only by historico.
        const qint64 l = etiqueta(QString());
        const qint64 r1 = bloqueioComDocumento({}, QStringLiteral("R1"), s);
        const qint64 r2 = bloqueioComDocumento({}, QStringLiteral("R2"), s);
        // Codes map to rows: 1 is a block row under R1 with document "R1", 2 the same under R2, 0
        // an unblock row tied to no record.
        for (int k : c.linhas)
            historico(l, k == 0 ? 0 : 1,
                      k == 1   ? QVariant(r1)
                      : k == 2 ? QVariant(r2)
                               : QVariant(),
                      s,
                      k == 1   ? QVariant(QStringLiteral("R1"))
                      : k == 2 ? QVariant(QStringLiteral("R2"))
                               : QVariant());
        // historico set the flag of the last row written; this checks the case's declared starting
        // flag before the release.
        ASSERT_EQ(flag(l).toInt(), c.bandeira);
        const qint64 antes = historicos();

        abre();
        abaDocumentos();
        // Only R1 is marked; abre gives a fresh screen for each case, so marks do not carry over.
        marcaDocumentos({r1});
        dialogs->confirmAnswers = {true};
        ASSERT_EQ(desbloqueia().resultado, int(QDialog::Accepted));
        EXPECT_EQ(historicos() - antes, c.liberacoes);
        EXPECT_EQ(
            conta(QStringLiteral(
                      "SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = ? "
                      "AND BLOQUEADO = 0 AND ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                  {l, r1}),
            c.liberacoes);
        // The flag is cleared only when the release wrote an unblock row; otherwise it keeps the
        // starting value.
        EXPECT_EQ(flag(l).toInt(), c.liberacoes > 0 ? 0 : c.bandeira);
        // R2 is never touched by releasing R1.
        EXPECT_TRUE(
            plant
                ->scalar(QStringLiteral("SELECT DATA_DESBLOQUEIO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA "
                                        "WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                         {r2})
                .isNull());
    }
}

TEST_P(BloqueioTest, UnblockByLabelWritesAHistoryRowWithoutRecord)
{
    // Blocked elsewhere in the suite under a record without document number.
    const qint64 l = etiqueta(QStringLiteral("L"));
    const qint64 outra = etiqueta(QStringLiteral("M"));
    // A record without document number covering L and M; the test unblocks only L by label.
    const qint64 reg = fx->bloqueia({l, outra}, {.setor = setor, .motivo = motivoB});
    // Snapshot of the records table: an unblock by label must leave every record, this one
    // included, unchanged.
    const QStringList registroAntes = dump(QStringLiteral("SELECT * FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"));
    // Situation 1 lists blocked labels, the list from which Desbloquear unblocks by label.
    abre(1);
    localiza();
    marcaEtiquetas({QStringLiteral("L")});
    dialogs->confirmAnswers = {true};
    const QDateTime antes = agoraServidor();
    const Janela j = desbloqueia();
    const QDateTime depois = agoraServidor();
    EXPECT_EQ(j.titulo, QStringLiteral("Desbloquear Produção"));
    // A release by label shows no document; with no Campos document to type, the field stays
    // empty.
    EXPECT_TRUE(j.documentoMostrado.isEmpty());
    EXPECT_EQ(j.resultado, int(QDialog::Accepted));
    EXPECT_EQ(dialogs->record, QStringList{confirma(kConfirmaProdutos)});
    // An unblock by label fills key list 1 with the ticked labels, as a block does.
    EXPECT_EQ(lista(1), QList<qint64>{l});

    const QList<QVariantList> h = linhas(
        QStringLiteral(
            "SELECT ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, BLOQUEADO, DATA_OPERACAO, USUARIO, "
            "ID_BLOQUEIO_LOTE_ENTRADA, "
            "COALESCE(NUMERO_DOCUMENTO, ''), OBSERVACAO_PARECER FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA "
            "WHERE ID_LOTE_ENTRADA = ? ORDER BY ID_HIST_BLOQUEIO_LOTE_ENTRADA"),
        {l});
    // Two rows for L: the block written by the fixture and the unblock written now.
    ASSERT_EQ(h.size(), 2);
    const QVariantList& u = h.last();
    EXPECT_EQ(u[0].toLongLong(), setor);
    // The unblock row takes sector and motive from the unblock dialog (motive 2), not from the
    // block it ends.
    EXPECT_EQ(u[1].toLongLong(), motivoD);
    EXPECT_EQ(u[2].toLongLong(), 0);
    const QDateTime op = comoData(u[3]);
    EXPECT_TRUE(antes <= op && op <= depois);
    EXPECT_EQ(u[4].toString(), usuario);
    EXPECT_TRUE(u[5].isNull()) << "an unblock by label belongs to no record";
    EXPECT_EQ(u[6].toString(), QString());
    EXPECT_EQ(u[7].toString(), QStringLiteral("Análise laboratorial negativa"));
    EXPECT_EQ(flag(l).toLongLong(), 0);
    // M was under the same record but not ticked, so it stays blocked.
    EXPECT_EQ(flag(outra).toLongLong(), 1);
    // The record is not closed by unblocking one of its labels; reg is printed to identify it on
    // failure.
    EXPECT_EQ(dump(QStringLiteral("SELECT * FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA")), registroAntes)
        << "record " << reg;
}

// ----- releasing documents -----------------------------------------------------------------------

TEST_P(BloqueioTest, ReleaseOfDocumentsClosesThemAndReleasesTheirLabelsInOrder)
{
    const qint64 a = etiqueta(QStringLiteral("A")), b = etiqueta(QStringLiteral("B")),
                 c = etiqueta(QStringLiteral("C"));
    const qint64 d = etiqueta(QStringLiteral("D")), e = etiqueta(QStringLiteral("E"));
    // R1 holds C, A and B and R2 holds D and E, both written at the same fixed morning time.
    const qint64 r1 = bloqueioComDocumento({c, a, b}, QStringLiteral("DOC-1"));
    const qint64 r2 = bloqueioComDocumento({d, e}, QStringLiteral("DOC-2"));
    // B was unblocked by label since; E was blocked again later under a newer record.
    historico(b, 0, {}, QDateTime(QDate(2024, 3, 12), QTime(10, 0)));
    // Later that morning B is unblocked by label and E is blocked again under R3, so neither
    // should be released with R1 or R2.
    const qint64 r3 =
        bloqueioComDocumento({e}, QStringLiteral("DOC-3"), QDateTime(QDate(2024, 3, 12), QTime(11, 0)));
    const QStringList r3Antes = dump(
        QStringLiteral("SELECT * FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE ID_BLOQUEIO_LOTE_ENTRADA = %1")
            .arg(r3));
    // Only history rows above this id count as written by the release.
    const qint64 ultimoHist = conta(QStringLiteral(
        "SELECT MAX(ID_HIST_BLOQUEIO_LOTE_ENTRADA) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA"));

    abre();
    abaDocumentos();
    // Marked in reverse id order; the release does not depend on that order, and key list 9 is
    // sorted.
    marcaDocumentos({r2, r1});
    dialogs->confirmAnswers = {true};
    const QDateTime antes = agoraServidor();
    const Janela j = desbloqueia();
    const QDateTime depois = agoraServidor();
    EXPECT_EQ(j.resultado, int(QDialog::Accepted));
    EXPECT_TRUE(j.documentoMostrado.isEmpty()) << "two documents marked";
    EXPECT_EQ(dialogs->record, QStringList{confirma(kConfirmaDocumentos)});
    // Key list 9 holds both released records, and list 1 stays empty because no label was ticked.
    EXPECT_EQ(lista(9), (QList<qint64>{r1, r2}));
    EXPECT_TRUE(lista(1).isEmpty());

    // Both records closed with the unblocking sector, motive and opinion; documents kept.
    for (qint64 r : {r1, r2}) {
        // Each released record gets the unblocking sector, motive, opinion, user and a server date
        // within the bracket, while its document is kept.
        const QVariantList x =
            linhas(
                QStringLiteral(
                    "SELECT ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, NUMERO_DOCUMENTO, PARECER_DESBLOQUEIO, "
                    "USUARIO_DESBLOQUEIO, DATA_DESBLOQUEIO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA "
                    "WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                {r})
                .first();
        EXPECT_EQ(x[0].toLongLong(), setor);
        EXPECT_EQ(x[1].toLongLong(), motivoD);
        EXPECT_EQ(x[2].toString(), r == r1 ? QStringLiteral("DOC-1") : QStringLiteral("DOC-2"));
        EXPECT_EQ(x[3].toString(), QStringLiteral("Análise laboratorial negativa"));
        EXPECT_EQ(x[4].toString(), usuario);
        const QDateTime f = comoData(x[5]);
        EXPECT_TRUE(antes <= f && f <= depois);
    }
    // R3 was not marked and is byte for byte as before, although E belongs to it.
    EXPECT_EQ(dump(QStringLiteral(
                       "SELECT * FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE ID_BLOQUEIO_LOTE_ENTRADA = %1")
                       .arg(r3)),
              r3Antes);

    // New rows: A, C of R1 and D of R2, in ascending label order, each tied to its record and document.
    const QList<QVariantList> novas =
        linhas(QStringLiteral("SELECT ID_LOTE_ENTRADA, BLOQUEADO, ID_BLOQUEIO_LOTE_ENTRADA, "
                              "NUMERO_DOCUMENTO, OBSERVACAO_PARECER, USUARIO, "
                              "ID_MOTIVO_BLOQUEIO FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA WHERE "
                              "ID_HIST_BLOQUEIO_LOTE_ENTRADA > ? "
                              "ORDER BY ID_HIST_BLOQUEIO_LOTE_ENTRADA"),
               {ultimoHist});
    // Each new row reduces to "label flag record document"; opinion, user and motive are checked
    // on every row inside the loop.
    QStringList vistas;
    for (const QVariantList& n : novas) {
        vistas << QStringLiteral("%1 %2 %3 %4").arg(celula(n[0]), celula(n[1]), celula(n[2]), celula(n[3]));
        EXPECT_EQ(n[4].toString(), QStringLiteral("Análise laboratorial negativa"));
        EXPECT_EQ(n[5].toString(), usuario);
        EXPECT_EQ(n[6].toLongLong(), motivoD);
    }
    QStringList esperadas;
    // A and C of R1, then D of R2: B is skipped as unblocked by label, E as held by R3, and the
    // rows come in ascending label id.
    for (auto [lote, reg, doc] :
         {std::tuple{a, r1, "DOC-1"}, std::tuple{c, r1, "DOC-1"}, std::tuple{d, r2, "DOC-2"}})
        esperadas << QStringLiteral("%1 0 %2 %3").arg(lote).arg(reg).arg(QString::fromLatin1(doc));
    // Exactly these three rows: nothing was written for B or E.
    EXPECT_EQ(vistas, esperadas);
    for (qint64 l : {a, b, c, d})
        EXPECT_EQ(flag(l).toLongLong(), 0);
    // Releasing R2 leaves E flagged because its newest row belongs to R3.
    EXPECT_EQ(flag(e).toLongLong(), 1) << "E is held by the newer record";
    // The documents tab was searched again and lists the record still open.
    EXPECT_EQ(aberturas, 2);
    // Two openings, the tab's search and the refresh after the release, and the refreshed grid
    // lists only R3, the record still open.
    ASSERT_EQ(t->Qr_Bloqueio_Lote_Entrada->recordCount(), 1);
    EXPECT_EQ(t->Qr_Bloqueio_Lote_Entrada->asInteger(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")), r3);
}

TEST_P(BloqueioTest, RecordClosedByAnotherOperatorMeanwhileKeepsItsClosingData)
{
    const qint64 a = etiqueta(QStringLiteral("A")), b = etiqueta(QStringLiteral("B"));
    const qint64 r = bloqueioComDocumento({a, b}, QStringLiteral("DOC-1"));
    abre();
    abaDocumentos();
    // Marked before the other operator acts, so the screen releases a record that is already
    // closed in the database.
    marcaDocumentos({r});
    // Another operator closes the record, releases A and blocks it again under a new record, all in the
    // second the first block was written in; B stays blocked by the record.
    const QDateTime s = comoData(
        plant->scalar(QStringLiteral("SELECT DATA_BLOQUEIO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE "
                                     "ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                      {r}));
    // The other operator's closing data uses the block's own second, s, so the release cannot tell
    // rows apart by time alone.
    plant->sql(QStringLiteral(
                   "UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET PARECER_DESBLOQUEIO = 'PARECER DO OUTRO', "
                   "USUARIO_DESBLOQUEIO = 'OUTRO', DATA_DESBLOQUEIO = ? WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
               {s, r});
    // A is released under r and then blocked under novo, both at s, with novo's row written last.
    historico(a, 0, r, s, QStringLiteral("DOC-1"));
    // A record without labels; the history row tying A to it is written by hand on the next line.
    const qint64 novo = bloqueioComDocumento({}, QStringLiteral("DOC-NOVO"), s);
    historico(a, 1, novo, s, QStringLiteral("DOC-NOVO"));
    // The closing columns as the other operator left them; the release must not overwrite them.
    const QStringList fechamento =
        dump(QStringLiteral(
                 "SELECT ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, PARECER_DESBLOQUEIO, USUARIO_DESBLOQUEIO, "
                 "DATA_DESBLOQUEIO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE ID_BLOQUEIO_LOTE_ENTRADA = %1")
                 .arg(r));
    const qint64 antes = historicos();

    dialogs->confirmAnswers = {true};
    // The dialog accepts even though the record is already closed, and the release goes on to the
    // labels still held by it.
    ASSERT_EQ(desbloqueia().resultado, int(QDialog::Accepted));
    // Sector, motive, opinion, user and date are those of the other operator, not of this release.
    EXPECT_EQ(
        dump(QStringLiteral(
                 "SELECT ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, PARECER_DESBLOQUEIO, USUARIO_DESBLOQUEIO, "
                 "DATA_DESBLOQUEIO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE ID_BLOQUEIO_LOTE_ENTRADA = %1")
                 .arg(r)),
        fechamento);
    // Only B, still held by the record, is released; A stays blocked by the newer record.
    EXPECT_EQ(historicos() - antes, 1);
    // B's newest row is this release, tied to r and its document.
    EXPECT_EQ(historia(b).last(), QStringLiteral("0 %1 DOC-1").arg(r));
    EXPECT_EQ(flag(b).toLongLong(), 0);
    // A's newest row is still the other operator's block under novo, so A keeps its flag.
    EXPECT_EQ(historia(a).last(), QStringLiteral("1 %1 DOC-NOVO").arg(novo));
    EXPECT_EQ(flag(a).toLongLong(), 1);
}

// ----- checks of the dialog ----------------------------------------------------------------------

TEST_P(BloqueioTest, OpinionMustBeLongerThanTenCharacters)
{
    const qint64 l = etiqueta(QStringLiteral("L"));
    // L blocked without document number, so each case unblocks it by label from the blocked list.
    fx->bloqueia({l}, {.setor = setor, .motivo = motivoB});
    struct Caso
    {
        QString parecer;
        QString mensagem; // empty: accepted
    };
    // The accepted case comes last because it unblocks L, which would leave the cases after it
    // with nothing to tick. "   0123456789 \n" trims to ten characters, not more than ten, so it
    // is refused as short; ten accented letters count as ten.
    const Caso casos[] = {
        {QString(), kSemParecer},
        {QStringLiteral("   \n\t "), kSemParecer},
        {QStringLiteral("0123456789"), kParecerCurto},
        {QStringLiteral("   0123456789 \n"), kParecerCurto},
        {QStringLiteral("çãõéíóúâêô"), kParecerCurto},
        {QStringLiteral("01234567890"), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.parecer.toStdString());
        // A fresh screen per case: the refused cases leave L blocked and ticked on the old one.
        abre(1);
        localiza();
        marcaEtiquetas({QStringLiteral("L")});
        const QStringList antes = estado();
        dialogs->confirmAnswers = {true};
        // desbloqueio stores the opinion even when empty, so the memo is always set to exactly
        // c.parecer.
        const Janela j = desbloqueia(desbloqueio(c.parecer));
        // An empty mensagem marks the case the dialog accepts.
        if (c.mensagem.isEmpty()) {
            EXPECT_FALSE(j.ficouAberta);
            EXPECT_EQ(dialogs->record, QStringList{confirma(kConfirmaProdutos)});
            EXPECT_EQ(flag(l).toLongLong(), 0);
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA WHERE "
                                           "OBSERVACAO_PARECER = ?"),
                            {c.parecer}),
                      1);
        } else {
            // A refusal keeps the dialog open after Bloquear; opera then leaves with Sair, which
            // gives Rejected.
            EXPECT_TRUE(j.ficouAberta);
            EXPECT_EQ(dialogs->record, (QStringList{confirma(kConfirmaProdutos), aviso(c.mensagem)}));
            EXPECT_EQ(estado(), antes);
            EXPECT_EQ(j.resultado, int(QDialog::Rejected));
            // aberturas counts only the operator's search, so leaving the refused dialog searched
            // nothing again.
            EXPECT_EQ(aberturas, 1) << "no search after leaving";
        }
    }
}

TEST_P(BloqueioTest, CodesThatAreNotOfferedAreNotFound)
{
    const qint64 bloqueada = etiqueta(QStringLiteral("L"));
    // L blocked for the unblock cases, A free for the block cases.
    fx->bloqueia({bloqueada}, {.setor = setor, .motivo = motivoB});
    etiqueta(QStringLiteral("A"));
    struct Caso
    {
        const char* nome;
        bool bloqueio;
        double setor;
        double motivo;
        QString mensagem;
    };
    // Each case sets both codes, overriding the defaults: a block case starts from Campos{}, an
    // unblock case from desbloqueio().
    const Caso casos[] = {
        {"unblock motive when blocking", true, 1, 2, kMotivoNaoLocalizado},
        {"block motive when unblocking", false, 1, 1, kMotivoNaoLocalizado},
        {"inactive motive", true, 1, 3, kMotivoNaoLocalizado},
        {"unknown motive", true, 1, 99, kMotivoNaoLocalizado},
        {"inactive sector", true, 2, 1, kSetorNaoLocalizado},
        {"unknown sector", false, 42, 2, kSetorNaoLocalizado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Block cases list unblocked labels and tick A; unblock cases list blocked labels and tick
        // L.
        abre(c.bloqueio ? 0 : 1);
        localiza();
        marcaEtiquetas({c.bloqueio ? QStringLiteral("A") : QStringLiteral("L")});
        const QStringList antes = estado();
        dialogs->confirmAnswers = {true};
        // Only sector and motive change; document and observation stay valid, so the refusal comes
        // from the code check.
        Campos campos = c.bloqueio ? Campos{} : desbloqueio();
        campos.setor = c.setor;
        campos.motivo = c.motivo;
        // An empty antes is passed so that the arguments after it keep their order; it does
        // nothing in the dialog.
        const Janela j = opera([this, &c] { (c.bloqueio ? t->B_Bloquear : t->B_Desbloquear)->click(); },
                               campos, Saida::Grava, [](TF_BloqueioProducaoDetalhe&) {});
        EXPECT_TRUE(j.ficouAberta);
        EXPECT_EQ(dialogs->record, (QStringList{confirma(c.bloqueio ? kConfirmaBloqueio : kConfirmaProdutos),
                                                aviso(c.mensagem)}));
        // Every refusal leaves the tables exactly as before.
        EXPECT_EQ(estado(), antes);
    }
}

TEST_P(BloqueioTest, ZeroOrBlankFieldsAreRefusedByTheChecks)
{
    etiqueta(QStringLiteral("A"));
    struct Caso
    {
        const char* nome;
        Campos campos;
        QString mensagem;
    };
    // Builds a block's fields with an explicit document; a nullopt sector or motive leaves that
    // field as the dialog opened it.
    auto com = [](std::optional<double> s, std::optional<double> m, QString doc) {
        Campos c;
        c.setor = s;
        c.motivo = m;
        c.documento = doc;
        return c;
    };
    // "no sector" leaves the dialog's initial sector in place, and the dialog refuses it with the
    // same message as sector 0.
    const Caso casos[] = {
        {"sector 0", com(0, 1, QStringLiteral("DOC")), kSetorInvalido},
        {"no sector", com(std::nullopt, 1, QStringLiteral("DOC")), kSetorInvalido},
        {"motive 0", com(1, 0, QStringLiteral("DOC")), kMotivoInvalido},
        {"no document", com(1, 1, QString()), kSemDocumento},
        {"document of blanks", com(1, 1, QStringLiteral("    ")), kSemDocumento},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abre();
        localiza();
        marcaEtiquetas({QStringLiteral("A")});
        const QStringList antes = estado();
        dialogs->confirmAnswers = {true};
        // Each case runs on a fresh screen with A ticked, so every refusal is checked from the
        // same starting state.
        const Janela j = bloqueia(c.campos);
        EXPECT_TRUE(j.ficouAberta);
        EXPECT_EQ(dialogs->record, (QStringList{confirma(kConfirmaBloqueio), aviso(c.mensagem)}));
        EXPECT_EQ(estado(), antes);
    }
    // A document with leading blanks is stored as typed.
    abre();
    localiza();
    marcaEtiquetas({QStringLiteral("A")});
    dialogs->confirmAnswers = {true};
    // Document "  DOC 7" with sector 1 and motive 1: the emptiness check looks at the text without
    // its blanks, yet the value stored keeps them.
    ASSERT_EQ(bloqueia(com(1, 1, QStringLiteral("  DOC 7"))).resultado, int(QDialog::Accepted));
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT NUMERO_DOCUMENTO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"))
                  .toString(),
              QStringLiteral("  DOC 7"));
}

TEST_P(BloqueioTest, AnsweringNoWritesNothingAndShowsNoDialog)
{
    etiqueta(QStringLiteral("A"));
    // A record with B, so the documents tab has one row to mark.
    const qint64 r = bloqueioComDocumento({etiqueta(QStringLiteral("B"))}, QStringLiteral("DOC-1"));
    const QStringList antes = estado();

    abre();
    localiza();
    marcaEtiquetas({QStringLiteral("A")});
    // Answering "no" to the confirmation ends the command before the dialog opens.
    dialogs->confirmAnswers = {false};
    // abriu false: the watcher never found a dialog, and opera returned once the command did.
    EXPECT_FALSE(bloqueia().abriu);
    EXPECT_EQ(dialogs->record, QStringList{confirma(kConfirmaBloqueio)});
    EXPECT_TRUE(lista(1).isEmpty()) << "the key list is filled by the write only";

    abaDocumentos();
    marcaDocumentos({r});
    // The block's confirmation is dropped so that the release's can be checked alone.
    dialogs->record.clear();
    dialogs->confirmAnswers = {false};
    EXPECT_FALSE(desbloqueia().abriu);
    EXPECT_EQ(dialogs->record, QStringList{confirma(kConfirmaDocumentos)});
    // Key list 9 stays empty because the release never reached the write that fills it.
    EXPECT_TRUE(lista(9).isEmpty());
    EXPECT_EQ(estado(), antes);
}

TEST_P(BloqueioTest, SairAndEscWriteNothingAndDoNotRefresh)
{
    etiqueta(QStringLiteral("A"));
    const qint64 r = bloqueioComDocumento({etiqueta(QStringLiteral("B"))}, QStringLiteral("DOC-1"));
    const QStringList antes = estado();
    // Both exits for both kinds of dialog, each on a fresh screen.
    for (Saida s : {Saida::Sair, Saida::Esc}) {
        for (bool bloqueio : {true, false}) {
            SCOPED_TRACE(std::string(s == Saida::Sair ? "Sair" : "Esc") + (bloqueio ? " block" : " release"));
            abre();
            // Reset each round; it counts the SELECIONADO field of the query that was ticked.
            int marcadas = 0;
            if (bloqueio) {
                localiza();
                marcaEtiquetas({QStringLiteral("A")});
            } else {
                abaDocumentos();
                marcaDocumentos({r});
            }
            // Any search after this point would be a refresh caused by leaving the dialog.
            const int aberturasAntes = aberturas;
            dialogs->record.clear();
            dialogs->confirmAnswers = {true};
            const Janela j = bloqueio ? bloqueia(Campos{}, s) : desbloqueia(desbloqueio(), s);
            EXPECT_TRUE(j.abriu);
            EXPECT_FALSE(j.ficouAberta);
            EXPECT_EQ(j.resultado, int(QDialog::Rejected));
            // Only the confirmation: leaving the dialog raises no message.
            EXPECT_EQ(dialogs->record.size(), 1) << dialogs->record.join(QLatin1Char('\n')).toStdString();
            // The message names the failure seen when the count did change.
            EXPECT_EQ(aberturas, aberturasAntes) << "the screen was searched again";
            // The marks are still there: nothing reopened the query.
            platform::Query* q = bloqueio ? t->Q_LoteEntrada : t->Qr_Bloqueio_Lote_Entrada;
            // Counting SELECIONADO in the query shows the mark survived, because the query was not
            // reopened.
            for (int row = 0; row < q->recordCount(); ++row)
                marcadas += q->value(row, q->fieldIndex(QStringLiteral("SELECIONADO"))).toInt();
            EXPECT_EQ(marcadas, 1);
            // Neither exit writes anything on either kind of dialog.
            EXPECT_EQ(estado(), antes);
        }
    }
}

// ----- the mends ---------------------------------------------------------------------------------

TEST_P(BloqueioTest, UnblockByLabelWritesOnlyTheLabelsTheGridShows)
{
    // All labels selected, then the grid's own filter narrows them to one blocked label without document:
    // the free label and the label held by a document stay marked, out of sight.
    const qint64 alvo = etiqueta(QStringLiteral("X1"));
    // K1 is never blocked and K2 is held by a document; both get marked by "select all" but are
    // hidden by the filter.
    const qint64 livre = etiqueta(QStringLiteral("K1"));
    const qint64 documentada = etiqueta(QStringLiteral("K2"));
    fx->bloqueia({alvo}, {.setor = setor, .motivo = motivoB});
    const qint64 r = bloqueioComDocumento({documentada}, QStringLiteral("DOC-K"));
    // Situation 2 lists all labels, so X1, K1 and K2 all appear and all get marked.
    abre(2);
    localiza();
    // Marks every listed row: X1, K1 and K2.
    t->b_SelecionarTodos->click();
    // The grid's own text filter on NUMERO_CAIXA "X" leaves X1 as the only visible row.
    t->cxGridLoteEntrada->setFilterActive(true);
    t->cxGridLoteEntrada->setFilterText(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("X"));
    ASSERT_TRUE(t->cxGridLoteEntrada->isFiltered());
    // One visible row confirms the filter took effect before the release.
    ASSERT_EQ(t->cxGridLoteEntrada->rowsInViewOrder().size(), 1);
    dialogs->confirmAnswers = {true};
    const Janela j = desbloqueia();
    EXPECT_EQ(j.resultado, int(QDialog::Accepted));
    EXPECT_EQ(dialogs->record, QStringList{confirma(kConfirmaProdutos)});
    // Key list 1 holds only X1: the marked rows hidden by the filter were not handed to the write.
    EXPECT_EQ(lista(1), QList<qint64>{alvo});
    EXPECT_EQ(flag(alvo).toLongLong(), 0);
    EXPECT_EQ(historia(alvo).size(), 2);
    // An unblock of K1 would add a history row to a label that was never blocked.
    EXPECT_TRUE(historia(livre).isEmpty()) << "an unblock row for a label that was never blocked";
    EXPECT_EQ(flag(livre).toLongLong(), 0);
    // K2 keeps only its block row under DOC-K, because the labels tab did not release it.
    EXPECT_EQ(historia(documentada), QStringList{QStringLiteral("1 %1 DOC-K").arg(r)});
    EXPECT_EQ(flag(documentada).toLongLong(), 1) << "a label held by a document freed on the labels tab";
}

TEST_P(BloqueioTest, UnblockByLabelSkipsLabelsMovedMeanwhile)
{
    // Between the selection and the write another operator unblocks a label, or blocks it under a
    // document: the write leaves it as the other operator left it and says how many it skipped.
    enum class Outro { Desbloqueia, BloqueiaComDocumento };
    // doOutro pairs a selected label's index with what another operator does to it inside the
    // dialog, before the write.
    struct Caso
    {
        const char* nome;
        QList<std::pair<int, Outro>> doOutro; // indexes of the two selected labels
        QString informacao;                   // empty: none
    };
    // Two labels per round; one moved gives kUmaDesbloqueada, both moved give
    // kNenhumaDesbloqueada, none moved gives no information message.
    const Caso casos[] = {
        {"none moved", {}, QString()},
        {"one unblocked", {{1, Outro::Desbloqueia}}, kUmaDesbloqueada},
        {"one under a document", {{0, Outro::BloqueiaComDocumento}}, kUmaDesbloqueada},
        {"both moved", {{0, Outro::Desbloqueia}, {1, Outro::BloqueiaComDocumento}}, kNenhumaDesbloqueada},
    };
    // The round number makes the label numbers unique, "U1-0", "U1-1" and so on, so each round
    // ticks only its own labels.
    int rodada = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++rodada;
        QList<qint64> lotes;
        QStringList numeros;
        for (int i = 0; i < 2; ++i) {
            numeros << QStringLiteral("U%1-%2").arg(rodada).arg(i);
            lotes << etiqueta(numeros.last());
        }
        // Both labels blocked under one record without document number, so both are unblocked by
        // label.
        const qint64 reg = fx->bloqueia(lotes, {.setor = setor, .motivo = motivoB});
        abre(1);
        localiza();
        marcaEtiquetas(numeros);
        dialogs->confirmAnswers = {true};
        QList<QStringList> historiasDoOutro;
        // The other operator's writes run in antes, after the dialog opened and before the fields
        // are filled and Bloquear is pressed.
        const Janela j =
            opera([this] { t->B_Desbloquear->click(); }, desbloqueio(), Saida::Grava,
                  [&](TF_BloqueioProducaoDetalhe&) {
                      // The other operator's rows take a fixed later timestamp, so they are the
                      // labels' newest rows.
                      const QDateTime depois(QDate(2024, 3, 12), QTime(10, 0));
                      for (const auto& [i, o] : c.doOutro) {
                          if (o == Outro::Desbloqueia)
                              fx->desbloqueia(lotes[i], reg, depois);
                          else
                              bloqueioComDocumento({lotes[i]}, QStringLiteral("DOC-OUTRO"), depois);
                      }
                      // Histories right after the other operator's writes, taken before this write
                      // runs.
                      for (qint64 l : lotes)
                          historiasDoOutro << historia(l);
                  });
        EXPECT_EQ(j.resultado, int(QDialog::Accepted));
        QStringList esperado{confirma(kConfirmaProdutos)};
        // The information message, if any, comes after the write, behind the confirmation.
        if (!c.informacao.isEmpty()) esperado << QStringLiteral("information: ") + c.informacao;
        EXPECT_EQ(dialogs->record, esperado);
        ASSERT_EQ(historiasDoOutro.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // A label counts as moved when any pair in doOutro names its index.
            const bool movida =
                std::any_of(c.doOutro.begin(), c.doOutro.end(), [i](const auto& p) { return p.first == i; });
            const QStringList h = historia(lotes[i]);
            // A moved label's history is exactly what the other operator left: the write added
            // nothing for it.
            if (movida) {
                EXPECT_EQ(h, historiasDoOutro[i])
                    << "label " << i << " written after another operator moved it";
                const bool comDocumento = std::any_of(c.doOutro.begin(), c.doOutro.end(), [i](const auto& p) {
                    return p.first == i && p.second == Outro::BloqueiaComDocumento;
                });
                EXPECT_EQ(flag(lotes[i]).toLongLong(), comDocumento ? 1 : 0);
            } else {
                // An unmoved label gets one more row, an unblock with null record, and its flag
                // cleared.
                EXPECT_EQ(h.size(), historiasDoOutro[i].size() + 1);
                EXPECT_TRUE(h.last().startsWith(QStringLiteral("0 <null> "))) << h.last().toStdString();
                EXPECT_EQ(flag(lotes[i]).toLongLong(), 0);
            }
        }
    }
}

TEST_P(BloqueioTest, ReleasingARecordAgainFreesNoLabelItDidNotWriteFor)
{
    // The documents grid still lists a record that another operator has released since; one of its labels
    // was flagged again afterwards by another part of the suite. Releasing the record from the stale grid
    // writes no history row, so it clears no flag.
    const qint64 a = etiqueta(QStringLiteral("A")), b = etiqueta(QStringLiteral("B"));
    // The record holds A and B; the documents grid is searched while it is still open.
    const qint64 r = bloqueioComDocumento({a, b}, QStringLiteral("DOC-1"));
    abre();
    abaDocumentos();
    // Marked while still open; everything below happens after the grid was read.
    marcaDocumentos({r});
    const QDateTime depois(QDate(2024, 3, 12), QTime(10, 0));
    // Both labels released under r at a fixed later time, then the record closed with another
    // opinion.
    fx->desbloqueia(a, r, depois);
    fx->desbloqueia(b, r, depois);
    plant->sql(QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET PARECER_DESBLOQUEIO = 'DO OUTRO', "
                              "DATA_DESBLOQUEIO = ? WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
               {depois, r});
    // A is flagged again directly, with no history row, so its newest row is still the release
    // under r.
    plant->sql(QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 1 WHERE ID_LOTE_ENTRADA = ?"),
               {a});
    // Snapshot after the other operator's changes; the stale release must leave it as is.
    const QStringList antes = estado();
    dialogs->confirmAnswers = {true};
    // Accepted: the dialog does not refuse the stale record, but the write finds no label to
    // release.
    ASSERT_EQ(desbloqueia().resultado, int(QDialog::Accepted));
    EXPECT_EQ(estado(), antes);
    // A's flag is not cleared, because no history row was written for it.
    EXPECT_EQ(flag(a).toLongLong(), 1);
}

TEST_P(BloqueioTest, AFailureOpeningTheWriteTakesTheErrorPath)
{
    // The write's first statement fails (the one-row table it opens the write with is gone): the operator
    // sees the failure with the database's own text, the dialog ends as cancelled, nothing is written and
    // the screen is not searched again.
    const qint64 l = etiqueta(QStringLiteral("L"));
    // L is blocked for the unblock round and A is free for the block round.
    etiqueta(QStringLiteral("A"));
    fx->bloqueia({l}, {.setor = setor, .motivo = motivoB});
    // Table names and schemas differ by backend: main.DUAL on SQLite, public.dual on the other.
    const bool sqlite = GetParam() == Backend::SQLite;
    for (bool bloqueio : {true, false}) {
        SCOPED_TRACE(bloqueio ? "block" : "unblock");
        abre(bloqueio ? 0 : 1);
        localiza();
        marcaEtiquetas({bloqueio ? QStringLiteral("A") : QStringLiteral("L")});
        const QStringList antes = estado();
        const int aberturasAntes = aberturas;
        dialogs->confirmAnswers = {true};
        // DUAL is renamed in antes, after the search and the checks before the dialog, so only the
        // write meets the missing table.
        const Janela j =
            opera([this, bloqueio] { (bloqueio ? t->B_Bloquear : t->B_Desbloquear)->click(); },
                  bloqueio ? Campos{} : desbloqueio(), Saida::Grava,
                  [&](TF_BloqueioProducaoDetalhe&) {
                      // Run through plant's admin connection, outside the screen's session.
                      plant->admin().executeScript(
                          sqlite ? QStringLiteral("ALTER TABLE main.DUAL RENAME TO DUAL_FORA")
                                 : QStringLiteral("ALTER TABLE public.dual RENAME TO dual_fora"));
                  });
        // Restored after opera returns and before the expectations, so later rounds and tests find
        // DUAL again even if a check fails.
        plant->admin().executeScript(sqlite ? QStringLiteral("ALTER TABLE main.DUAL_FORA RENAME TO DUAL")
                                            : QStringLiteral("ALTER TABLE public.dual_fora RENAME TO dual"));
        EXPECT_TRUE(j.abriu);
        EXPECT_FALSE(j.ficouAberta);
        EXPECT_EQ(j.resultado, int(QDialog::Rejected));
        // Exactly two messages: the confirmation and the error, with no information or second
        // warning.
        ASSERT_EQ(dialogs->record.size(), 2) << dialogs->record.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(dialogs->record[0], confirma(bloqueio ? kConfirmaBloqueio : kConfirmaProdutos));
        // The error starts with the command's own text and a line break, then the database's text.
        const QString falha = QStringLiteral("error: Falha ao %1 os Produtos da Produção!\n")
                                  .arg(bloqueio ? QStringLiteral("Bloquear") : QStringLiteral("Desbloquear"));
        EXPECT_TRUE(dialogs->record[1].startsWith(falha)) << dialogs->record[1].toStdString();
        // The part after the prefix must name the missing table, so it came from the database and
        // not from the screen.
        EXPECT_TRUE(
            dialogs->record[1].mid(falha.size()).contains(QStringLiteral("dual"), Qt::CaseInsensitive))
            << "the database's own text";
        EXPECT_EQ(estado(), antes);
        EXPECT_EQ(aberturas, aberturasAntes) << "no search after a failed write";
        // The failed write's transaction was rolled back, not left open on the screen's session.
        EXPECT_FALSE(session->inTransaction());
    }
}

TEST_P(BloqueioTest, StaleMarksOnTheLabelsGridDoNotStopReleasingDocuments)
{
    etiqueta(QStringLiteral("A"));
    const qint64 b = etiqueta(QStringLiteral("B"));
    const qint64 r = bloqueioComDocumento({b}, QStringLiteral("DOC-1"));
    abre();
    localiza();
    // The labels tab was searched first, so its query holds rows before the documents tab takes
    // over.
    abaDocumentos();
    // The labels grid keeps its rows and an unblocked label's mark while the documents tab is shown.
    t->Q_LoteEntrada->open();
    // A is ticked in the labels query while the documents tab is shown, a mark the release of
    // documents must ignore.
    marcaEtiquetas({QStringLiteral("A")});
    // Reopened so the documents grid starts from a fresh read before R is marked.
    t->Qr_Bloqueio_Lote_Entrada->close();
    t->Qr_Bloqueio_Lote_Entrada->open();
    marcaDocumentos({r});
    dialogs->confirmAnswers = {true};
    // The release of documents goes ahead despite A's mark, with only its own confirmation.
    const Janela j = desbloqueia();
    EXPECT_TRUE(j.abriu);
    EXPECT_EQ(j.resultado, int(QDialog::Accepted));
    EXPECT_EQ(dialogs->record, QStringList{confirma(kConfirmaDocumentos)});
    // B, the record's only label, is released.
    EXPECT_EQ(flag(b).toLongLong(), 0);

    // On the labels tab the same marks are checked.
    t->PgC_ControleQualidade->setCurrentWidget(t->TbS_Etiquetas);
    EXPECT_TRUE(aguardaPesquisa(t.get()));
    // Situation 2 lists all labels, so the unblocked A can be ticked on the labels tab.
    t->RdG_Situacao->setItemIndex(2);
    localiza();
    // A is not blocked, so the labels tab's Desbloquear refuses the selection.
    marcaEtiquetas({QStringLiteral("A")});
    const QStringList antes = estado();
    dialogs->record.clear();
    dialogs->confirmAnswers = {true};
    // Refused before the dialog, with the warning about selecting only blocked records.
    EXPECT_FALSE(desbloqueia().abriu);
    EXPECT_EQ(dialogs->record, QStringList{aviso(kDesbloquearSomenteBloqueadas)});
    EXPECT_EQ(estado(), antes);
}

TEST_P(BloqueioTest, LabelsBlockedMeanwhileByAnotherOperatorAreSkipped)
{
    struct Caso
    {
        const char* nome;
        QList<int> doOutro; // indexes of the three selected labels the other operator blocks first
        QString informacao; // empty: none
        // Indexes of the labels this block is expected to write, in ascending label id.
        QList<int> nossas;
    };
    // Three labels per round: all taken gives kNenhumaBloqueada and no record; one taken gives "2
    // ... As demais 1"; none taken gives no information message.
    const Caso casos[] = {
        {"all taken", {0, 1, 2}, kNenhumaBloqueada, {}},
        {"one taken",
         {1},
         QStringLiteral("2 etiqueta(s) bloqueada(s). As demais 1 já foram bloqueadas por outro usuário."),
         {0, 2}},
        {"none taken", {}, QString(), {0, 1, 2}},
    };
    // The round number makes the label numbers unique across cases, "R1-0" and so on.
    int rodada = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++rodada;
        QList<qint64> lotes;
        QStringList numeros;
        for (int i = 0; i < 3; ++i) {
            numeros << QStringLiteral("R%1-%2").arg(rodada).arg(i);
            lotes << etiqueta(numeros.last());
        }
        abre();
        localiza();
        marcaEtiquetas(numeros);
        dialogs->confirmAnswers = {true};
        // Stays 0 when the other operator takes nothing.
        qint64 doOutro = 0;
        const qint64 ultimo = ultimoRegistro();
        QStringList antes;
        // antes runs inside the dialog, after the labels were ticked and before Bloquear: the
        // other operator writes then.
        const Janela j = bloqueia(Campos{}, Saida::Grava, [&](TF_BloqueioProducaoDetalhe&) {
            // Between the selection and the write another workstation blocks some of the labels.
            if (!c.doOutro.isEmpty()) {
                QList<qint64> tomadas;
                for (int i : c.doOutro)
                    tomadas << lotes[i];
                doOutro = bloqueioComDocumento(tomadas, QStringLiteral("DOC-OUTRO"));
            }
            // The snapshot follows the other operator's block, so it is what this write must leave
            // when it finds nothing to block.
            antes = estado();
        });
        EXPECT_EQ(j.resultado, int(QDialog::Accepted));
        QStringList esperado{confirma(kConfirmaBloqueio)};
        if (!c.informacao.isEmpty()) esperado << QStringLiteral("information: ") + c.informacao;
        EXPECT_EQ(dialogs->record, esperado);
        // Records written by this block carry the default document "DOC-1"; the other operator's
        // use "DOC-OUTRO".
        const QList<QVariantList> nossos =
            linhas(QStringLiteral("SELECT ID_BLOQUEIO_LOTE_ENTRADA FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA "
                                  "WHERE NUMERO_DOCUMENTO = 'DOC-1' "
                                  "AND ID_BLOQUEIO_LOTE_ENTRADA > ?"),
                   {ultimo});
        QList<qint64> bloqueadasPorNos;
        // No label left to block means no record at all, not a record without labels.
        if (c.nossas.isEmpty()) {
            EXPECT_TRUE(nossos.isEmpty()) << "a record without labels was written";
            EXPECT_EQ(estado(), antes);
        } else {
            ASSERT_EQ(nossos.size(), 1);
            // The labels this block wrote, taken from its record's history rows and ordered by
            // label id.
            for (const QVariantList& l : linhas(
                     QStringLiteral("SELECT ID_LOTE_ENTRADA FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA WHERE "
                                    "ID_BLOQUEIO_LOTE_ENTRADA = ? ORDER BY ID_LOTE_ENTRADA"),
                     {nossos.first()[0]}))
                bloqueadasPorNos << l[0].toLongLong();
            QList<qint64> esperadas;
            for (int i : c.nossas)
                esperadas << lotes[i];
            EXPECT_EQ(bloqueadasPorNos, esperadas);
        }
        // Labels taken by the other operator keep exactly one block row, theirs.
        for (int i : c.doOutro)
            EXPECT_EQ(historia(lotes[i]), QStringList{QStringLiteral("1 %1 DOC-OUTRO").arg(doOutro)});
        // Every label ends blocked, either by this write or by the other operator.
        for (qint64 l : lotes)
            EXPECT_EQ(flag(l).toLongLong(), 1);
    }
}

// "Selecionar Todos" marks the rows the search read, without reading them again: a label written since
// is not among them, and one another operator blocked meanwhile keeps its mark on the screen. The block
// writes exactly the marked labels the write still finds unblocked.
TEST_P(BloqueioTest, BlockAfterSelectAllWritesTheMarkedLabelsStillFree)
{
    const qint64 a = etiqueta(QStringLiteral("A")), b = etiqueta(QStringLiteral("B")),
                 c = etiqueta(QStringLiteral("C"));
    abre();
    localiza();
    // The search read A, B and C; rows added or changed after it are not in the grid.
    ASSERT_EQ(t->Q_LoteEntrada->recordCount(), 3);
    // NOVA is written after the search and B is blocked under another document; neither change
    // shows on the screen.
    const qint64 nova = etiqueta(QStringLiteral("NOVA"));
    const qint64 doOutro = bloqueioComDocumento({b}, QStringLiteral("DOC-OUTRO"));
    // Marks the three rows already read.
    t->b_SelecionarTodos->click();
    EXPECT_EQ(t->ContaSelecionados(), 3);
    // The selection counter shows the count with two decimals and a comma: "3,00" for three marks.
    EXPECT_EQ(t->Lbl_QtdeSelecionado->text(), QStringLiteral("3,00"));
    // Still one opening: "select all" did not read the query again.
    EXPECT_EQ(aberturas, 1) << "select all searched again";
    const qint64 ultimo = ultimoRegistro();
    dialogs->confirmAnswers = {true};
    const Janela j = bloqueia();
    EXPECT_EQ(j.resultado, int(QDialog::Accepted));
    EXPECT_EQ(dialogs->record,
              (QStringList{confirma(kConfirmaBloqueio),
                           QStringLiteral("information: 2 etiqueta(s) bloqueada(s). As demais 1 já foram "
                                          "bloqueadas por outro usuário.")}));
    // Key list 1 holds all three marked labels, B included, but the write blocks only those it
    // finds unblocked.
    EXPECT_EQ(lista(1), (QList<qint64>{a, b, c}));
    // Exactly one record is new, this block's; the other operator's record was written before
    // ultimo was read.
    const QList<QVariantList> nossos =
        linhas(QStringLiteral("SELECT ID_BLOQUEIO_LOTE_ENTRADA FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE "
                              "ID_BLOQUEIO_LOTE_ENTRADA > ?"),
               {ultimo});
    ASSERT_EQ(nossos.size(), 1);
    const qint64 id = nossos.first()[0].toLongLong();
    EXPECT_EQ(historia(a), QStringList{QStringLiteral("1 %1 DOC-1").arg(id)});
    // B has only the other operator's row: the write skipped it.
    EXPECT_EQ(historia(b), QStringList{QStringLiteral("1 %1 DOC-OUTRO").arg(doOutro)});
    EXPECT_EQ(historia(c), QStringList{QStringLiteral("1 %1 DOC-1").arg(id)});
    // NOVA was never on the screen, so the write did not touch it.
    EXPECT_TRUE(historia(nova).isEmpty());
    for (qint64 l : {a, b, c})
        EXPECT_EQ(flag(l).toLongLong(), 1);
    EXPECT_EQ(flag(nova).toLongLong(), 0);
    // The refresh after the write reads the labels it was handed again: none is still unblocked. The label
    // written after the search shows at the next search.
    EXPECT_EQ(aberturas, 2);
    // The refresh reads again the three labels the write was handed; all are now blocked, so the
    // unblocked list is empty.
    EXPECT_EQ(t->Q_LoteEntrada->recordCount(), 0);
    // A new search finds NOVA, the only unblocked label left.
    localiza();
    ASSERT_EQ(t->Q_LoteEntrada->recordCount(), 1);
    EXPECT_EQ(t->Q_LoteEntrada->asString(QStringLiteral("NUMERO_CAIXA")), QStringLiteral("NOVA"));
}

// After a block or a release on the labels tab the grid shows, cell for cell, what a new search of the
// same filter shows: rows that no longer match leave, the others take their new status, document and
// history columns, the count of rows sharing a label number follows, and no mark is left.
TEST_P(BloqueioTest, RefreshAfterAWriteShowsWhatANewSearchShows)
{
    struct Caso
    {
        const char* nome;
        int situacao;
        bool desbloqueio;
        QStringList marcadas;
        const char* sif = nullptr; // the SIF filter: the whole search runs again
    };
    // Cases cover a block and a release on different situation lists, a duplicated label number,
    // and a SIF filter that makes the whole search run again.
    const Caso casos[] = {
        {"block, every situation", 2, false, {QStringLiteral("A"), QStringLiteral("DUP")}},
        {"block, unblocked labels: they leave and the other DUP counts one",
         0,
         false,
         {QStringLiteral("DUP"), QStringLiteral("C")}},
        {"release, blocked labels", 1, true, {QStringLiteral("P")}},
        {"release, every situation", 2, true, {QStringLiteral("P")}},
        {"block, unblocked labels, SIF filter", 0, false, {QStringLiteral("A")}, "1234"},
    };
    // Every field of every row as "name=value", sorted, so the comparison ignores row order and
    // checks each cell.
    auto grade = [this] {
        const platform::Query& q = *t->Q_LoteEntrada;
        QStringList linhas;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cs;
            for (int c = 0; c < q.fieldCount(); ++c)
                cs << q.fieldName(c) + QLatin1Char('=') + celula(q.value(r, c));
            linhas << cs.join(QLatin1Char(' '));
        }
        // Sorting makes a refreshed grid and a new search compare equal even if their row order
        // differs.
        linhas.sort();
        return linhas;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // P plus A, B, C and two labels numbered DUP, created again in every case on a table
        // emptied by the previous one.
        const qint64 p = etiqueta(QStringLiteral("P"));
        for (const char* n : {"A", "B", "C", "DUP", "DUP"})
            etiqueta(QString::fromLatin1(n));
        // Held without a document number: released by label.
        bloqueioComDocumento({p}, QString());
        // A fresh screen per case, on the situation list the case names.
        abre(c.situacao);
        // A SIF text is typed only in the case that sets one, before the search.
        if (c.sif) t->edtSIF->setText(QString::fromLatin1(c.sif));
        localiza();
        marcaEtiquetas(c.marcadas);
        dialogs->confirmAnswers = {true};
        const Janela j = c.desbloqueio ? desbloqueia() : bloqueia();
        ASSERT_EQ(j.resultado, int(QDialog::Accepted))
            << dialogs->record.join(QLatin1Char('|')).toStdString();
        // The grid as the refresh after the write left it, compared below with the grid a new
        // search gives.
        const QStringList depois = grade();
        localiza();
        EXPECT_EQ(depois, grade());
        // The refresh leaves no row marked.
        EXPECT_EQ(t->ContaSelecionados(), 0);
        // The screen is destroyed before the tables are emptied, so no open query reads rows being
        // deleted.
        t.reset();
        // History rows, which carry record and label ids, go first, then records, then labels,
        // leaving the tables empty for the next case.
        plant->sql(QStringLiteral("DELETE FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA"));
        plant->sql(QStringLiteral("DELETE FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"));
        plant->sql(QStringLiteral("DELETE FROM KELDA_PCP.LOTE_ENTRADA"));
    }
}

// ----- what the operator types ---------------------------------------------------------------------

TEST_P(BloqueioTest, TypedTextsAreStoredExactly)
{
    // 100 characters, the longest document number kept whole; one more character is cut.
    const QString cem = QString(QStringLiteral("0123456789")).repeated(10);
    // The ten-character unit repeated 200 times gives 2000 characters, the longest observation
    // kept whole; the 2001st is cut.
    const QString dois = QString(QStringLiteral("Ação/*ñ;'\"")).repeated(200);
    struct Caso
    {
        const char* nome;
        QString digitado;
        QString guardado;
    };
    // Document texts with quotes, statement ends, comments and placeholders of both backends,
    // lengths at and past the limit, Unicode and a pasted NUL, each with the value expected in the
    // table.
    const Caso documentos[] = {
        {"quotes", QStringLiteral("O'Brien \"DOC\" ''"), QStringLiteral("O'Brien \"DOC\" ''")},
        {"statement end", QStringLiteral("1; DELETE FROM KELDA_PCP.LOTE_ENTRADA; --"),
         QStringLiteral("1; DELETE FROM KELDA_PCP.LOTE_ENTRADA; --")},
        {"comments", QStringLiteral("/* x */ -- y :NUMERO_DOCUMENTO ?1 $1"),
         QStringLiteral("/* x */ -- y :NUMERO_DOCUMENTO ?1 $1")},
        {"100 characters", cem, cem},
        {"101 typed", cem + QStringLiteral("X"), cem},
        {"unicode", QStringLiteral("Lote ção 検査 😀 \u00A0fim"), QStringLiteral("Lote ção 検査 😀 \u00A0fim")},
        // A pasted NUL would cut the text on one database and not on the other: it never stays.
        {"NUL pasted", QStringLiteral("DOC") + QChar(u'\0') + QStringLiteral("SECRETO"),
         QStringLiteral("DOCSECRETO")},
    };
    // The same kinds of text for the observation, whose limit is 2000 characters; both arrays have
    // seven entries, paired by index.
    const Caso observacoes[] = {
        {"quotes", QStringLiteral("it's \"bad\"\n''"), QStringLiteral("it's \"bad\"\n''")},
        {"statement end", QStringLiteral("x'); DROP TABLE KELDA_PCP.LOTE_ENTRADA; --"),
         QStringLiteral("x'); DROP TABLE KELDA_PCP.LOTE_ENTRADA; --")},
        {"comments", QStringLiteral("/* não */ -- é :OBSERVACAO_PARECER"),
         QStringLiteral("/* não */ -- é :OBSERVACAO_PARECER")},
        {"2000 characters", dois, dois},
        {"2001 typed", dois + QStringLiteral("X"), dois},
        {"unicode", QStringLiteral("Ação\tçõ 検査 😀"), QStringLiteral("Ação\tçõ 検査 😀")},
        {"NUL pasted", QStringLiteral("Obs") + QChar(u'\0') + QStringLiteral("ervação"),
         QStringLiteral("Observação")},
    };
    int n = 0;
    // Document and observation of the same index go into one block, so each case needs only one
    // write.
    for (size_t i = 0; i < std::size(documentos); ++i) {
        const Caso& d = documentos[i];
        const Caso& o = observacoes[i];
        SCOPED_TRACE(std::string(d.nome) + " / " + o.nome);
        // Each pair blocks its own new label, T1, T2 and so on.
        const QString numero = QStringLiteral("T%1").arg(++n);
        const qint64 l = etiqueta(numero);
        abre();
        localiza();
        marcaEtiquetas({numero});
        // All other labels by id and flag, to prove the typed text changed no other row.
        const QString outrasEtiquetas =
            QStringLiteral("SELECT ID_LOTE_ENTRADA, BLOQUEADO FROM KELDA_PCP.LOTE_ENTRADA WHERE "
                           "ID_LOTE_ENTRADA <> %1 ORDER BY 1")
                .arg(l);
        const QStringList etiquetasAntes = dump(outrasEtiquetas);
        const qint64 ultimo = ultimoRegistro();
        // Records and history rows up to ultimo existed before this write; any change among them
        // fails the test.
        const QString outrosRegistros = QStringLiteral("SELECT * FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE "
                                                       "ID_BLOQUEIO_LOTE_ENTRADA <= %1 ORDER BY 1")
                                            .arg(ultimo);
        const QString outrosHistoricos =
            QStringLiteral("SELECT * FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA WHERE "
                           "ID_BLOQUEIO_LOTE_ENTRADA <= %1 ORDER BY 1")
                .arg(ultimo);
        const QStringList registrosAntes = dump(outrosRegistros), historicosAntes = dump(outrosHistoricos);
        // Total history count, so that exactly one new row is allowed.
        const qint64 totalHistoricos = historicos();
        dialogs->confirmAnswers = {true};
        Campos c;
        c.documento = d.digitado;
        c.observacao = o.digitado;
        ASSERT_EQ(bloqueia(c).resultado, int(QDialog::Accepted))
            << dialogs->record.join(QLatin1Char('\n')).toStdString();
        const qint64 r = ultimoRegistro();
        // The record just written, read with bound ids, gives the stored document and observation.
        const QVariantList reg =
            linhas(QStringLiteral("SELECT NUMERO_DOCUMENTO, OBSERVACAO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA "
                                  "WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                   {r})
                .first();
        EXPECT_EQ(reg[0].toString(), d.guardado);
        EXPECT_EQ(reg[1].toString(), o.guardado);
        const QList<QVariantList> h =
            linhas(QStringLiteral("SELECT ID_LOTE_ENTRADA, NUMERO_DOCUMENTO, OBSERVACAO_PARECER FROM "
                                  "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                   {r});
        // One history row, for this label, carrying the same stored texts.
        ASSERT_EQ(h.size(), 1);
        EXPECT_EQ(h[0][0].toLongLong(), l);
        EXPECT_EQ(h[0][1].toString(), d.guardado);
        EXPECT_EQ(h[0][2].toString(), o.guardado);
        // Nothing else changed: one record and one history row more, one flag set.
        EXPECT_EQ(r, ultimo + 1);
        EXPECT_EQ(historicos(), totalHistoricos + 1);
        EXPECT_EQ(flag(l).toLongLong(), 1);
        EXPECT_EQ(dump(outrasEtiquetas), etiquetasAntes);
        EXPECT_EQ(dump(outrosRegistros), registrosAntes);
        EXPECT_EQ(dump(outrosHistoricos), historicosAntes);

        // The same text as the opinion of the release.
        if (o.guardado.trimmed().size() > 10) {
            // The release repeats the observation text as the opinion, but only when its trimmed
            // length passes the ten-character rule.
            abaDocumentos();
            marcaDocumentos({r});
            dialogs->confirmAnswers = {true};
            // The typed text goes in unchanged; the stored opinion must equal what the block
            // stored.
            ASSERT_EQ(desbloqueia(desbloqueio(o.digitado)).resultado, int(QDialog::Accepted));
            EXPECT_EQ(
                plant
                    ->scalar(QStringLiteral("SELECT PARECER_DESBLOQUEIO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA "
                                            "WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                             {r})
                    .toString(),
                o.guardado);
            // The release row keeps the record's stored document.
            EXPECT_EQ(historia(l).last(), QStringLiteral("0 %1 %2").arg(r).arg(d.guardado));
            EXPECT_EQ(
                plant
                    ->scalar(QStringLiteral(
                                 "SELECT OBSERVACAO_PARECER FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA WHERE "
                                 "ID_LOTE_ENTRADA = ? AND BLOQUEADO = 0"),
                             {l})
                    .toString(),
                o.guardado);
            EXPECT_EQ(flag(l).toLongLong(), 0);
            EXPECT_EQ(dump(outrasEtiquetas), etiquetasAntes);
            EXPECT_EQ(dump(outrosRegistros), registrosAntes);
        }
    }
    // As many labels as cases: no typed text removed any.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA")), n);
}

// ----- atomicity ---------------------------------------------------------------------------------

TEST_P(BloqueioTest, AFailingHistoryInsertLeavesNothingBehind)
{
    QStringList numeros;
    QList<qint64> lotes;
    for (int i = 0; i < 10; ++i) {
        numeros << QStringLiteral("F%1").arg(i);
        lotes << etiqueta(numeros.last());
    }
    // Some history already there: the trigger counts from it and refuses the sixth row of the block.
    const qint64 outra = etiqueta(QStringLiteral("Z"));
    // One block under "ANTES" leaves a history row already there, which the limit counts from.
    bloqueioComDocumento({outra}, QStringLiteral("ANTES"));
    // With one row already there the limit is 6: five rows of the next block pass and the sixth is
    // refused.
    const qint64 limite = historicos() + 5;
    // From here on the fixture makes the history table refuse rows past the limit;
    // falhaHistoricoDesfeita below removes that.
    fx->falhaHistoricoAPartirDe(limite);
    // The database's own text for the refused row; five rows of one statement pass, the sixth does not.
    QString textoDoBanco;
    // A probe on the admin connection captures the database's own text for the refused row, then
    // rolls back.
    plant->admin().begin();
    // Inserts F0 to F4, the labels with ids up to lotes[4]; five rows pass.
    plant->sql(
        QStringLiteral(
            "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, BLOQUEADO, DATA_OPERACAO) "
            "SELECT ID_LOTE_ENTRADA, 1, DATA_PRODUCAO FROM KELDA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA <= "
            "?"),
        {lotes[4]});
    try {
        // The sixth row, F5, is refused and its message is kept.
        plant->sql(QStringLiteral("INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, "
                                  "BLOQUEADO, DATA_OPERACAO) "
                                  "SELECT ID_LOTE_ENTRADA, 1, DATA_PRODUCAO FROM KELDA_PCP.LOTE_ENTRADA "
                                  "WHERE ID_LOTE_ENTRADA = ?"),
                   {lotes[5]});
    } catch (const platform::Exception& e) {
        textoDoBanco = e.message();
    }
    // Rolled back, so the probe leaves no history row behind.
    plant->admin().rollback();
    // The captured text must be the refusal the fixture set up, not some other failure.
    ASSERT_TRUE(textoDoBanco.contains(QStringLiteral("falha provocada"))) << textoDoBanco.toStdString();

    abre();
    localiza();
    // All ten labels are ticked, so the block reaches the sixth history row and fails there.
    marcaEtiquetas(numeros);
    const QStringList antes = estado();
    const int aberturasAntes = aberturas;
    dialogs->confirmAnswers = {true};
    const Janela j = bloqueia();
    EXPECT_TRUE(j.abriu);
    EXPECT_FALSE(j.ficouAberta);
    // A failed write closes the dialog as cancelled; it does not stay open as it does after a
    // check.
    EXPECT_EQ(j.resultado, int(QDialog::Rejected));
    // The error is the screen's text followed by exactly the database's text captured by the
    // probe.
    EXPECT_EQ(
        dialogs->record,
        (QStringList{confirma(kConfirmaBloqueio),
                     QStringLiteral("error: Falha ao Bloquear os Produtos da Produção!\n") + textoDoBanco}));
    // The record, the first five history rows and the flags are all undone together.
    EXPECT_EQ(estado(), antes) << "no record, no history row, no flag";
    EXPECT_EQ(aberturas, aberturasAntes) << "no search after a failed write";
    // The failure left no transaction open on the screen's session.
    EXPECT_FALSE(session->inTransaction());

    // The same session writes normally once the table accepts rows again.
    fx->falhaHistoricoDesfeita();
    // Messages from the failure are dropped before the second try.
    dialogs->record.clear();
    dialogs->confirmAnswers = {true};
    // The same screen and session, the same ten labels still ticked: this time every row is
    // accepted.
    ASSERT_EQ(bloqueia().resultado, int(QDialog::Accepted));
    for (qint64 l : lotes)
        EXPECT_EQ(flag(l).toLongLong(), 1);
}

// ----- the status area ---------------------------------------------------------------------------

// After each write the status area says what was written, with the counts the write made: the grids'
// rows only disappear (they are searched again), so this is where the operator reads what happened.
TEST_P(BloqueioTest, TheStatusAreaSaysWhatEachWriteDid)
{
    const qint64 a = etiqueta(QStringLiteral("A")), b = etiqueta(QStringLiteral("B")),
                 c = etiqueta(QStringLiteral("C"));
    const qint64 d = etiqueta(QStringLiteral("D"));
    // E and F are released later as two separate documents, one each.
    const qint64 e = etiqueta(QStringLiteral("E")), f = etiqueta(QStringLiteral("F"));
    // D blocked by another part of the suite, without a record: released label by label.
    historico(d, 1, {}, QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    // R2 and R3 each hold one label, so releasing both gives "2 ... em 2 documentos".
    const qint64 r2 = bloqueioComDocumento({e}, QStringLiteral("DOC-2"));
    const qint64 r3 = bloqueioComDocumento({f}, QStringLiteral("DOC-3"));

    abre();
    // Nothing was written yet, so the status area is empty.
    EXPECT_TRUE(t->lblStatus->text().isEmpty());
    localiza();
    marcaEtiquetas({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    dialogs->confirmAnswers = {true};
    Campos doc;
    // The document typed in the block appears in the status text.
    doc.documento = QStringLiteral("E2E-001");
    bloqueia(doc);
    EXPECT_EQ(t->lblStatus->text(), QStringLiteral("3 etiquetas bloqueadas no documento E2E-001"));
    // No wait cursor left behind after the block.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the write's wait cursor is gone";
    // What the operator sees after the block, for whoever looks at the screens.
    if (const QString pasta = qEnvironmentVariable("QC_TEST_SCREENSHOTS"); !pasta.isEmpty()) {
        // With QC_TEST_SCREENSHOTS set, the screen is saved there as a PNG named by backend;
        // otherwise this is skipped.
        EXPECT_TRUE(
            t->grab().save(pasta + QStringLiteral("/apos-bloqueio-%1.png")
                                       .arg(GetParam() == Backend::SQLite ? QStringLiteral("sqlite")
                                                                          : QStringLiteral("postgresql"))));
    }
    for (qint64 l : {a, b, c})
        EXPECT_EQ(flag(l).toLongLong(), 1);
    // The block of A, B and C wrote the newest record.
    const qint64 r1 = ultimoRegistro();

    // Situation 1 lists blocked labels, D among them.
    t->RdG_Situacao->setItemIndex(1);
    EXPECT_TRUE(aguardaPesquisa(t.get()));
    localiza();
    // D was blocked without a record, so it is unblocked by label.
    marcaEtiquetas({QStringLiteral("D")});
    dialogs->confirmAnswers = {true};
    desbloqueia();
    // The singular form: one label, no document.
    EXPECT_EQ(t->lblStatus->text(), QStringLiteral("1 etiqueta desbloqueada"));
    EXPECT_EQ(flag(d).toLongLong(), 0);

    abaDocumentos();
    // The documents tab shows the block of A, B and C; releasing it names its document.
    marcaDocumentos({r1});
    dialogs->confirmAnswers = {true};
    desbloqueia();
    EXPECT_EQ(t->lblStatus->text(), QStringLiteral("3 etiquetas desbloqueadas no documento E2E-001"));
    // The refresh after the previous release left the documents tab open, so R2 and R3 are marked
    // without switching tabs.
    marcaDocumentos({r2, r3});
    dialogs->confirmAnswers = {true};
    desbloqueia();
    // Two records released together are counted, not named.
    EXPECT_EQ(t->lblStatus->text(), QStringLiteral("2 etiquetas desbloqueadas em 2 documentos"));
    for (qint64 l : {a, b, c, e, f})
        EXPECT_EQ(flag(l).toLongLong(), 0);
}

// ----- the company ---------------------------------------------------------------------------------

// A change of the company, an unknown one that the field's exit empties included, closes every tab's
// grid with its ticks and totals, so that no write can take the rows of one company under another.
TEST_P(BloqueioTest, ACompanyChangeClearsEveryGrid)
{
    etiqueta(QStringLiteral("A"));
    etiqueta(QStringLiteral("B"));
    // The documents tab has one record, for C, to mark.
    const qint64 registro = bloqueioComDocumento({etiqueta(QStringLiteral("C"))}, QStringLiteral("DOC-C"));
    abre();
    localiza();
    // The counter's text with no row ticked, used below to check that the totals were cleared.
    const QString zero = t->Lbl_QtdeSelecionado->text();
    marcaEtiquetas({QStringLiteral("A")});
    ASSERT_NE(t->Lbl_QtdeSelecionado->text(), zero);
    // A tick enables Bloquear; the buttons checked below go disabled once the company changes.
    ASSERT_TRUE(t->B_Bloquear->isEnabled());

    // The same company again changes nothing.
    t->edtEmpresa->setValue(1);
    // Setting the current company again keeps the grid open.
    EXPECT_TRUE(t->Q_LoteEntrada->active());

    // An unknown company typed into the field; the field's exit runs below.
    t->edtEmpresa->setText(QStringLiteral("99"));
    // ExecutaSaida returns false, warns "Empresa não Encontrada!" and empties the field.
    EXPECT_FALSE(t->ExecutaSaida(t->edtEmpresa));
    EXPECT_EQ(dialogs->record, QStringList{aviso(QStringLiteral("Empresa não Encontrada!"))});
    EXPECT_TRUE(t->edtEmpresa->text().isEmpty());
    EXPECT_FALSE(t->Q_LoteEntrada->active());
    // Closing the grid also drops its ticks, so the counter is back to zero.
    EXPECT_EQ(t->Lbl_QtdeSelecionado->text(), zero);
    // The write and detail buttons are disabled with no company.
    for (QToolButton* botao :
         {t->B_Bloquear, t->B_Desbloquear, t->B_ConsultaEtiqueta, t->Spb_DetalhesBloqueio})
        EXPECT_FALSE(botao->isEnabled()) << botao->objectName().toStdString();
    dialogs->record.clear();
    // Called directly, past the disabled button: with no company and no rows it shows nothing and
    // writes nothing.
    t->B_BloquearClick();
    EXPECT_TRUE(dialogs->record.isEmpty());
    // Still only the seeded record.
    EXPECT_EQ(registros(), 1);

    // The documents tab: its marked record goes with the company too.
    t->edtEmpresa->setValue(1);
    // Company 1 again, then the documents tab with its record marked.
    abaDocumentos();
    marcaDocumentos({registro});
    ASSERT_TRUE(t->B_Desbloquear->isEnabled());
    // Clearing the field closes the documents grid as well.
    t->edtEmpresa->clear();
    EXPECT_FALSE(t->Qr_Bloqueio_Lote_Entrada->active());
    EXPECT_FALSE(t->B_Desbloquear->isEnabled());
    // The documents counter also returns to zero.
    EXPECT_EQ(t->Lbl_QtdeDocumentoSelecionado->text(), zero);
}

// No block or release is written without a company: the screen refuses it with the search's own warning,
// and the write command refuses it as well, for every kind of write, before it writes anything.
TEST_P(BloqueioTest, NoWriteIsMadeWithoutACompany)
{
    const qint64 a = etiqueta(QStringLiteral("A"));
    const qint64 registro = bloqueioComDocumento({etiqueta(QStringLiteral("B"))}, QStringLiteral("DOC-B"));
    abre();
    localiza();
    marcaEtiquetas({QStringLiteral("A")});
    {
        // The field emptied past its change (as no operator can): the grid stays, the command refuses.
        const QSignalBlocker mudo(t->edtEmpresa);
        // The signals are blocked while the field is cleared, so the grid and its tick stay while
        // the company is empty.
        t->edtEmpresa->clear();
    }
    const QStringList antes = estado();
    dialogs->confirmAnswers = {true};
    // The company check runs before the confirmation, so nothing is asked and no dialog opens.
    const Janela j = bloqueia();
    EXPECT_FALSE(j.abriu);
    // The same warning the search gives for a missing company.
    EXPECT_EQ(dialogs->record, QStringList{aviso(QStringLiteral("Atenção! Informe o campo Empresa!"))});
    EXPECT_EQ(estado(), antes);

    // Every kind of write, built by hand and run on the write command directly, with the screen
    // skipped.
    const struct
    {
        OperacaoBloqueio operacao;
        QList<qint64> chaves;
        qint64 registro;
    } casos[] = {
        {OperacaoBloqueio::Bloqueio, {a}, 0},
        {OperacaoBloqueio::DesbloqueioEtiquetas, {a}, 0},
        {OperacaoBloqueio::LiberacaoRegistros, {registro}, 0},
        {OperacaoBloqueio::LiberacaoDocumento, {}, registro},
        {OperacaoBloqueio::LiberacaoParcial, {a}, registro},
    };
    // Company 0 and -1 are both treated as no company.
    for (const auto& c : casos)
        for (CodigoEmpresa empresa : {0, -1}) {
            SCOPED_TRACE(int(c.operacao));
            EntradaBloqueio e;
            e.operacao = c.operacao;
            e.empresa = empresa;
            e.setor = setor;
            // A block takes the block motive, every release the unblock motive, so only the
            // company is wrong.
            e.motivo = c.operacao == OperacaoBloqueio::Bloqueio ? motivoB : motivoD;
            e.documento = QStringLiteral("DOC-0");
            e.observacao = QStringLiteral("Sem empresa não se grava");
            // Keys are label ids for a block, a label unblock and a partial release, record ids
            // for LiberacaoRegistros; LiberacaoDocumento uses only registro.
            e.chaves = c.chaves;
            e.registro = c.registro;
            try {
                // Must throw; getting past the call means a write ran without a company.
                ComandoBloqueio(*session).executa(e);
                ADD_FAILURE() << "written without a company";
            } catch (const platform::Exception& erro) {
                // The refusal names the missing company.
                EXPECT_TRUE(erro.message().contains(QStringLiteral("Empresa não informada")))
                    << erro.message().toStdString();
            }
            // Nothing was written before the command refused.
            EXPECT_EQ(estado(), antes);
        }
}

// Runs every test once per backend; GetParam tells SQLite from PostgreSQL where table names or
// placeholders differ.
INSTANTIATE_ON_BOTH_BACKENDS(BloqueioTest);

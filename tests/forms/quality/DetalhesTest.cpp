// The block detail dialogs opened from the quality-control screen's three tabs, driven as the operator
// drives them, then reading every table a release touched: block records, block history, the labels'
// flags and the session's key lists.

#include <tests/support/AguardaPesquisa.h>
#include <tests/support/TelaQualidadeTest.h>

#include <forms/quality/U_BloqueioProducaoDetalheDevolucao.h>
#include <forms/quality/U_BloqueioProducaoDetalheDocumento.h>
#include <forms/quality/U_BloqueioProducaoDetalheEtiqueta.h>
#include <platform/core/Exception.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Opinion typed by every release that keeps the defaults. `liberacoes()` matches history rows on
// it and `fechamento()` expects it in the record. Once trimmed it is far over the ten characters
// the release refuses.
const QString kParecer = QStringLiteral("Análise laboratorial negativa");
// The error line `dialogs` records when a release's write fails. The failure test matches the
// record's last line against its start, because the database's own text follows it.
const QString kFalha = QStringLiteral("error: Falha ao gravar dados do Bloqueio!\n");
// The confirm question the return dialog asks before releasing marked labels. Each click of
// Desbloqueio that gets that far adds it to `dialogs->record` once, whatever the answer.
const QString kConfirma = QStringLiteral("confirm: Confirma o Desbloqueio da(s) Etiqueta(s) selecionada(s)?");

// Formats a warning as `dialogs->record` stores it, so expected messages can be written as bare
// text.
QString aviso(const QString& t)
{
    return QStringLiteral("warning: ") + t;
}

// Date-time at whole minutes, midnight unless an hour is given. Seconds are always zero, which the
// dialogs' `dd/MM/yyyy hh:mm:ss` captions in the tests rely on.
QDateTime dia(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// What the operator types in a release: sector, motive, opinion. Unset keeps what the dialog shows.
struct Liberacao
{
    // Defaults are ids seeded in SetUp: sector 1 is active, and motive 2 is active and of kind
    // "D". A case changes one field with a designated initializer, e.g. `{.setor = 0}` for an
    // empty sector, and keeps the other two valid.
    double setor = 1;
    double motivo = 2;
    QString parecer = kParecer;
};

// What became of a dialog.
struct Janela
{
    // Set only when the watcher saw a visible dialog of the requested kind. It stays false if the
    // button opened nothing or opened another kind.
    bool abriu = false;
    bool ficouAberta = false; // still open after the step: a check refused
    // The dialog's `result()` after the step. It stays -1 when the dialog never opened or was
    // destroyed before it could be read, and is 99 when the ten-second guard closed it.
    int resultado = -1;
};

// Fixture for every test below. SetUp seeds sectors and motives. `plant` reads and writes the
// tables directly, while `session` is asked for the current user and the key lists. `t` is the
// quality screen and `dialogs` records and answers its message boxes.
class DetalhesTest : public TelaQualidadeTest
{
protected:
    // The base SetUp must run first, because it provides `fx`, `plant` and `session`. Everything
    // after it would fail on a skipped backend, hence the early return.
    void SetUp() override
    {
        TelaQualidadeTest::SetUp();
        if (IsSkipped()) return;
        // Sector 1 is active and sector 2 inactive (last argument 0). Motive 1 is of kind "B",
        // motive 2 of kind "D", and motive 3 of kind "D" but inactive. The check cases type
        // exactly these ids: 2 for the inactive sector, and 1 and 3 for the refused motives.
        fx->ativaBloqueioDevolucao(1, 1);
        setor = fx->setor(1, QStringLiteral("QUALIDADE"));
        setorInativo = fx->setor(2, QStringLiteral("SETOR DESATIVADO"), 0);
        motivoB = fx->motivo(1, QStringLiteral("SUSPEITA DE CONTAMINACAO"), QStringLiteral("B"));
        motivoD = fx->motivo(2, QStringLiteral("LIBERADO APOS ANALISE"), QStringLiteral("D"));
        fx->motivo(3, QStringLiteral("MOTIVO DESATIVADO"), QStringLiteral("D"), 0);
        // The database's current user, read through the screen's session. Releases store the same
        // value in USUARIO_DESBLOQUEIO, which `fechamento()` returns.
        usuario = session->execute(QStringLiteral("SELECT usuario() FROM DUAL"), {}).at(0, 0).toString();
    }

    // The screen on a tab with company 1 (and stock location 10 for labels).
    TF_BloqueioProducao& abre(QWidget* TF_BloqueioProducao::*aba)
    {
        // Company and stock location are set before the tab changes, because changing the tab
        // starts a search, which `aguardaPesquisa` then waits for.
        mostraTela();
        t->edtEmpresa->setValue(1);
        t->edtAlmoxarifado->setValue(10);
        t->PgC_ControleQualidade->setCurrentWidget(t.get()->*aba);
        EXPECT_TRUE(aguardaPesquisa(t.get()));
        // The counter is zeroed and the three queries hooked only after the tab's first search.
        // `buscas` therefore counts only the searches a test's later steps cause, one per `opened`
        // of any of these queries.
        buscas = 0;
        for (platform::Query* q : {t->Q_LoteEntrada, t->Qr_Bloqueio_Lote_Entrada, t->Qr_Bloqueio_Devolucao})
            QObject::connect(q, &platform::Query::opened, t.get(), [this] { ++buscas; });
        // Messages the screen raised while opening are dropped, so each test's record starts with
        // what its own steps produced.
        dialogs->record.clear();
        return *t;
    }

    // Clicks `botao`; once a dialog of kind D shows, runs `passo` in it. A dialog still open afterwards is
    // closed with Sair.
    template <class D> Janela naJanela(QAbstractButton* botao, const std::function<void(D&)>& passo)
    {
        // Drives a dialog that the click opens modally. `click()` does not return while the dialog
        // runs, so a 5 ms timer, firing inside the dialog's loop, finds it and runs `passo`.
        // `qobject_cast<D*>` also matches derived dialogs, so `naJanela<DDocumento>` catches the
        // return dialog too, which the tests `static_cast` to `DDevolucao`.
        Janela j;
        QTimer vigia;
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, t.get(), [&] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            // No modal widget yet, or one of another kind (e.g. a message box): wait for the next
            // tick.
            if (!d || !d->isVisible()) return;
            // Stopped before the step, because `passo` may spin nested loops (confirm boxes) in
            // which the timer would fire again and run the step a second time.
            vigia.stop();
            j.abriu = true;
            // The step may close and destroy the dialog. The guard turns null then, and neither
            // Sair nor `result()` is touched on a deleted object.
            QPointer<D> vivo(d);
            // Tied to `d`, so the timer dies with the dialog. If a step blocks, the dialog closes
            // with 99 and the test fails instead of hanging.
            QTimer::singleShot(10000, d, [d] { d->done(99); }); // never hang
            passo(*d);
            // Still visible after the step means the step's action was refused. Sair closes it, so
            // `click()` below can return.
            if (vivo && vivo->isVisible()) {
                j.ficouAberta = true;
                vivo->B_Sair->click();
            }
            if (vivo) j.resultado = vivo->result();
        });
        vigia.start();
        botao->click();
        // Stopped here as well, for the case where no dialog of kind D ever showed and the watcher
        // is still ticking.
        vigia.stop();
        // A release the operator confirmed searches the screen again.
        EXPECT_TRUE(aguardaPesquisa(t.get()));
        return j;
    }

    // Sets the fields without leaving them, so their exit rules do not run. Only the release's own
    // checks judge the values, as the check cases need. A value of 0 leaves the field empty.
    static void digita(TF_BloqueioProducaoDetalheDocumento& d, const Liberacao& l)
    {
        d.Edt_SetorResponsavel->setValue(l.setor);
        d.Edt_MotivoBloqueio->setValue(l.motivo);
        d.DBMemo2->setPlainText(l.parecer);
    }
    // Ticks the grid rows of the labels, as a click in their check box does.
    static void marca(platform::ResultGrid* grade, const QList<qint64>& lotes)
    {
        // The grid may be sorted or filtered, so view row i is not query row i. Each label's query
        // row is looked up in `rowsInViewOrder()`, and the view index is what the model's check
        // column takes.
        const platform::Query& q = *grade->query();
        const QList<int> ordem = grade->rowsInViewOrder();
        QAbstractItemModel* m = grade->view()->model();
        for (qint64 lote : lotes) {
            const int i = int(ordem.indexOf(linhaDe(q, lote)));
            // A missing label makes `linhaDe` return -1, `indexOf(-1)` then returns -1 too, and
            // this assertion stops `marca` before an invalid index is written.
            ASSERT_GE(i, 0) << "label " << lote << " is not listed";
            m->setData(m->index(i, 0), Qt::Checked, Qt::CheckStateRole);
        }
    }
    static int linhaDe(const platform::Query& q, qint64 lote)
    {
        // Query row of the label whose ID_LOTE_ENTRADA equals `lote`, or -1. The first match wins.
        const int c = q.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.value(r, c).toLongLong() == lote) return r;
        return -1;
    }
    static QList<qint64> listadas(const platform::Query& q)
    {
        QList<qint64> l;
        const int c = q.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
        // Inactive query means an empty list. Sorting makes the result comparable with the
        // ascending ids from `etiquetas()`, whatever order the grid uses.
        for (int r = 0; q.active() && r < q.recordCount(); ++r)
            l << q.value(r, c).toLongLong();
        std::sort(l.begin(), l.end());
        return l;
    }

    // Labels of weight 10, 20, 30 ... blocked together under document `documento`.
    QList<qint64> etiquetas(int n)
    {
        // Ids come back in creation order. With n = 4 the weights are 10, 20, 30 and 40, so the
        // first two labels weigh 30 together, the footer the document test expects.
        QList<qint64> l;
        for (int i = 0; i < n; ++i)
            l << fx->etiqueta({.peso = 10.0 * (i + 1)});
        return l;
    }
    // Blocks the labels in one record with the fixture's sector and the kind-"B" motive, and
    // returns the record id. An empty `boletim` leaves the block outside any return. A number ties
    // it to that return, which must first exist through `devolucao()`.
    qint64 bloco(const QList<qint64>& lotes, const QString& documento, const QVariant& boletim = {})
    {
        return fx->bloqueia(lotes,
                            {.documento = documento, .boletim = boletim, .setor = setor, .motivo = motivoB});
    }
    // A physical return with its order (the report's number less 100) and entry invoice 4711, series "1",
    // kind "NFE".
    void devolucao(int boletim)
    {
        // The report row must exist before the UPDATE below links it. For report 800 the order is
        // 700 (shown as Lbl_Pedido), and the entry invoice row has sequence 800 and number 4711.
        fx->boletim(boletim);
        plant->sql(
            QStringLiteral("INSERT INTO KELDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, "
                           "DATA_EMISSAO) VALUES (?, 1, 1, ?)"),
            {boletim - 100, dia(2024, 3, 5)});
        plant->sql(
            QStringLiteral("INSERT INTO KELDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, "
                           "SERIE, ESPECIE) VALUES (?, 4711, '1', 'NFE')"),
            {boletim});
        // Links the report to its order and invoice and flags it as generating physical reception.
        // The return dialog reads order, invoice, series and kind through this link.
        plant->sql(QStringLiteral("UPDATE KELDA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_PEDIDO = ?, "
                                  "SEQUENCIAL_NOTA_ENTRADA = ?, GERA_RECEPCAO_FISICA = 1 "
                                  "WHERE ID_BOLETIM_OCORRENCIA_DEV = ?"),
                   {boletim - 100, boletim, boletim});
    }

    // ----- reading the plant --------------------------------------------------------------------
    QStringList dump(const QString& sql)
    {
        // One string per row, columns joined with '|'. Null becomes `<null>`, so a null and an
        // empty text give different snapshots.
        QStringList out;
        const platform::ResultSet rs = plant->sql(sql);
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cs;
            for (int c = 0; c < rs.columnCount(); ++c)
                cs << (rs.at(r, c).isNull() ? QStringLiteral("<null>") : rs.at(r, c).toString());
            out << cs.join(QLatin1Char('|'));
        }
        return out;
    }
    // Every row of every table a release writes, and the session's key lists.
    QStringList estado()
    {
        // Snapshot of block records, history rows, label flags and key lists, each ordered by key
        // so two snapshots compare equal only if nothing changed. Tests take one before a refused
        // or failed release and compare it afterwards.
        return dump(QStringLiteral(
                   "SELECT * FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA ORDER BY ID_BLOQUEIO_LOTE_ENTRADA")) +
               dump(QStringLiteral("SELECT * FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA ORDER BY "
                                   "ID_HIST_BLOQUEIO_LOTE_ENTRADA")) +
               dump(QStringLiteral("SELECT ID_LOTE_ENTRADA, BLOQUEADO FROM KELDA_PCP.LOTE_ENTRADA ORDER BY "
                                   "ID_LOTE_ENTRADA")) +
               dump(QStringLiteral("SELECT CHAVE, NUMERO FROM KELDA.CLAUSULA_IN ORDER BY CHAVE, NUMERO"));
    }
    // BLOQUEADO as int. The tests treat 1 as blocked.
    int flag(qint64 lote)
    {
        return plant
            ->scalar(QStringLiteral("SELECT BLOQUEADO FROM KELDA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = ?"),
                     {lote})
            .toInt();
    }
    QList<qint64> bloqueadas(const QList<qint64>& lotes)
    {
        // Keeps the labels still flagged, in the order given. E.g. after a release of the first
        // two of five, the result is `lotes.mid(2)`.
        QList<qint64> l;
        for (qint64 lote : lotes)
            if (flag(lote) == 1) l << lote;
        return l;
    }
    // The record's release columns: sector, motive, opinion, user, closed or not.
    QString fechamento(qint64 registro)
    {
        // One line "sector motive opinion user state". The state is "aberto" while
        // DATA_DESBLOQUEIO is null and "fechado" otherwise, so tests read it with `right(6)` or
        // `right(7)`. Example: "1 2 Análise laboratorial negativa <user> fechado".
        const platform::ResultSet rs = plant->sql(
            QStringLiteral("SELECT ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, PARECER_DESBLOQUEIO, "
                           "USUARIO_DESBLOQUEIO, DATA_DESBLOQUEIO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA "
                           "WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
            {registro});
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(rs.at(0, 0).toLongLong())
            .arg(rs.at(0, 1).toLongLong())
            .arg(rs.at(0, 2).toString(), rs.at(0, 3).toString(),
                 rs.at(0, 4).isNull() ? QStringLiteral("aberto") : QStringLiteral("fechado"));
    }
    // Unblock rows of the record for the label, with the opinion, the unblock motive and the sector.
    qint64 liberacoes(qint64 registro, qint64 lote, qint64 setorLiberacao = 0)
    {
        // Counts unblock rows (BLOQUEADO = 0) of this record and label that carry `kParecer`,
        // motive `motivoD` and the sector. A sector of 0 means the fixture's sector. Tests expect
        // exactly 1: no row means no release, and 2 means the label was released twice.
        return plant
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA WHERE "
                                    "ID_BLOQUEIO_LOTE_ENTRADA = ? AND ID_LOTE_ENTRADA = ? AND BLOQUEADO = 0 "
                                    "AND OBSERVACAO_PARECER = ? AND ID_SETOR_INDUSTRIA = ? "
                                    "AND ID_MOTIVO_BLOQUEIO = ?"),
                     {registro, lote, kParecer, setorLiberacao ? setorLiberacao : setor, motivoD})
            .toLongLong();
    }
    QList<qint64> lista(int chave)
    {
        // Read through the screen's session, not `plant`, with placeholder syntax by backend: `?1`
        // on SQLite and `$1` otherwise. NUMERO is read as double and truncated to qint64.
        const platform::ResultSet rs =
            session->execute(session->kind() == platform::Session::Kind::SQLite
                                 ? QStringLiteral("SELECT NUMERO FROM KELDA.CLAUSULA_IN WHERE CHAVE = ?1")
                                 : QStringLiteral("SELECT NUMERO FROM KELDA.CLAUSULA_IN WHERE CHAVE = $1"),
                             {chave});
        QList<qint64> out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << qint64(rs.at(r, 0).toDouble());
        return out;
    }
    qint64 historicos()
    {
        // Total history rows. The failure test adds 3 to place the refused row inside the next
        // release.
        return plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA"))
            .toLongLong();
    }

    // Ids from SetUp, which the helpers and expected texts use. `buscas` is counted by the hooks
    // in `abre()`.
    qint64 setor = 0, setorInativo = 0, motivoB = 0, motivoD = 0;
    QString usuario;
    int buscas = 0;
};

using DEtiqueta = TF_BloqueioProducaoDetalheEtiqueta;
using DDocumento = TF_BloqueioProducaoDetalheDocumento;
using DDevolucao = TF_BloqueioProducaoDetalheDevolucao;

} // namespace

// ----- a label's block ----------------------------------------------------------------------------

TEST_P(DetalhesTest, LabelDetailShowsTheLatestBlockRowReadOnly)
{
    // Three labels: the first blocked with sector and motive, the second without them, and the
    // third never blocked.
    const QList<qint64> lotes = etiquetas(3);
    bloco({lotes[0]}, QStringLiteral("RNC-0042"));
    // The observation lives on the history row, and the label dialog shows it in DBMemo1.
    plant->sql(QStringLiteral("UPDATE KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA SET OBSERVACAO_PARECER = "
                              "'Temperatura acima de 7 °C' WHERE ID_LOTE_ENTRADA = ?"),
               {lotes[0]});
    // A row written without sector and motive (another part of the suite does) still shows what it has.
    fx->bloqueia({lotes[1]}, {.data = dia(2024, 3, 13, 10, 30),
                              .documento = QStringLiteral("RNC-0043"),
                              .usuario = QStringLiteral("INSPETOR")});
    // With situation choice 2, the search lists all three labels, the unblocked one included, as
    // the count of 3 below shows.
    TF_BloqueioProducao& s = abre(&TF_BloqueioProducao::TbS_Etiquetas);
    s.RdG_Situacao->setItemIndex(2);
    s.B_Localizar->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    ASSERT_EQ(s.Q_LoteEntrada->recordCount(), 3);
    ASSERT_TRUE(s.Spb_DetalhesBloqueio->isVisible());

    // What the label dialog should show for one label. Empty strings are the captions of a block
    // without sector or motive.
    struct Caso
    {
        qint64 lote;
        const char *setor, *descricaoSetor, *motivo, *descricaoMotivo, *documento, *observacao, *data,
            *usuario;
    };
    const Caso casos[] = {
        {lotes[0], "1", "QUALIDADE", "1", "SUSPEITA DE CONTAMINACAO", "RNC-0042", "Temperatura acima de 7 °C",
         "12/03/2024 09:00:00", "QUALIDADE"},
        {lotes[1], "", "", "", "", "RNC-0043", "", "13/03/2024 10:30:00", "INSPETOR"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento);
        // The current row decides which block the details button opens and whether the button is
        // enabled at all.
        s.Q_LoteEntrada->moveTo(linhaDe(*s.Q_LoteEntrada, c.lote));
        ASSERT_TRUE(s.Spb_DetalhesBloqueio->isEnabled());
        // Opening and closing a read-only detail must not search the screen, so the count is
        // compared after the dialog closes.
        const int antes = buscas;
        const Janela j = naJanela<DEtiqueta>(s.Spb_DetalhesBloqueio, [&](DEtiqueta& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Detalhes Bloqueio"));
            EXPECT_EQ(d.Edt_SetorResponsavel->text(), QString::fromUtf8(c.setor));
            EXPECT_EQ(d.Lbl_DescricaoSetor->text(), QString::fromUtf8(c.descricaoSetor));
            EXPECT_EQ(d.Edt_MotivoBloqueio->text(), QString::fromUtf8(c.motivo));
            EXPECT_EQ(d.Lbl_DescricaoMotivo->text(), QString::fromUtf8(c.descricaoMotivo));
            EXPECT_EQ(d.Edt_NumeroDocumento->text(), QString::fromUtf8(c.documento));
            EXPECT_EQ(d.DBMemo1->toPlainText(), QString::fromUtf8(c.observacao));
            EXPECT_EQ(d.Lbl_DataOperacao->text(), QString::fromUtf8(c.data));
            EXPECT_EQ(d.Lbl_Usuario->text(), QString::fromUtf8(c.usuario));
            // Nothing in it can be changed or saved.
            for (QWidget* w : std::initializer_list<QWidget*>{d.Edt_SetorResponsavel, d.btnSetorResponsavel,
                                                              d.Edt_MotivoBloqueio, d.btnMotivoBloqueio,
                                                              d.Edt_NumeroDocumento, d.B_Novo, d.B_Grava})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            EXPECT_TRUE(d.DBMemo1->isReadOnly());
            // Esc rejects the dialog, so the step leaves nothing for Sair and the result is
            // Rejected.
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        EXPECT_TRUE(j.abriu);
        EXPECT_FALSE(j.ficouAberta) << "Esc closes it";
        EXPECT_EQ(j.resultado, int(QDialog::Rejected));
        EXPECT_EQ(buscas, antes) << "the screen is not searched again";
    }
    // An unblocked label has no block to show.
    s.Q_LoteEntrada->moveTo(linhaDe(*s.Q_LoteEntrada, lotes[2]));
    // With the unblocked label current the button is disabled, so no dialog can open for a label
    // without a block.
    EXPECT_FALSE(s.Spb_DetalhesBloqueio->isEnabled());
    // No message box at any point of the test: a read-only view raises none, even for the row
    // without sector or motive.
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

// ----- a document's block -------------------------------------------------------------------------

TEST_P(DetalhesTest, DocumentDetailReleasesTheLabelsTheDocumentStillHolds)
{
    const QList<qint64> lotes = etiquetas(4);
    // Three of four labels under RNC-7. The fourth stays unblocked, so it must not appear in the
    // dialog.
    const qint64 registro = bloco(lotes.mid(0, 3), QStringLiteral("RNC-7"));
    // The document's observation is kept on the block record. The dialog shows it read-only in
    // DBMemo1.
    plant->sql(QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET OBSERVACAO = 'Embalagem violada' "
                              "WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
               {registro});
    // One of its labels was blocked again under a newer document: the newer one holds it now.
    const qint64 novo = fx->bloqueia({lotes[2]}, {.data = dia(2024, 3, 14, 9),
                                                  .documento = QStringLiteral("RNC-8"),
                                                  .setor = setor,
                                                  .motivo = motivoB});
    // The documents tab lists RNC-7 and the newer RNC-8 as two open records.
    TF_BloqueioProducao& s = abre(&TF_BloqueioProducao::TbS_DocumentosBloqueados);
    s.B_Localizar->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    ASSERT_EQ(s.Qr_Bloqueio_Lote_Entrada->recordCount(), 2);
    s.Qr_Bloqueio_Lote_Entrada->first(); // ordered by date: RNC-7 first
    ASSERT_EQ(s.Qr_Bloqueio_Lote_Entrada->asString(QStringLiteral("NUMERO_DOCUMENTO")),
              QStringLiteral("RNC-7"));
    ASSERT_TRUE(s.Spb_DetalhesDocumentosBloqueio->isVisible());
    ASSERT_TRUE(s.Spb_DetalhesDocumentosBloqueio->isEnabled());
    // Counted after the tab's search, so the check at the end sees only the search the release
    // triggers.
    const int antes = buscas;

    // Only labels whose current block is RNC-7 are listed: lotes[0] and lotes[1], 10 + 20 = 30 in
    // weight and 2 in count. lotes[2] belongs to RNC-8 now.
    const Janela j = naJanela<DDocumento>(s.Spb_DetalhesDocumentosBloqueio, [&](DDocumento& d) {
        EXPECT_TRUE(d.isMaximized());
        EXPECT_EQ(d.Edt_NumeroDocumento->text(), QStringLiteral("RNC-7"));
        EXPECT_FALSE(d.Edt_NumeroDocumento->isEnabled());
        EXPECT_EQ(d.DBMemo1->toPlainText(), QStringLiteral("Embalagem violada"));
        EXPECT_TRUE(d.DBMemo1->isReadOnly());
        EXPECT_EQ(d.Lbl_DataBloqueio->text(), QStringLiteral("12/03/2024 09:00:00"));
        EXPECT_EQ(d.Lbl_UsuarioBloqueio->text(), QStringLiteral("QUALIDADE"));
        EXPECT_EQ(d.Lbl_SetorBloqueador->text(), QStringLiteral("1 QUALIDADE"));
        EXPECT_EQ(d.Lbl_MotivoBloqueador->text(), QStringLiteral("1 SUSPEITA DE CONTAMINACAO"));
        EXPECT_FALSE(d.B_Grava->isEnabled());
        EXPECT_TRUE(d.B_Desbloqueio->isVisible());
        // The labels it holds, with their totals; the one held by the newer document is not among them.
        EXPECT_EQ(listadas(*d.Qr_Lote_Entrada), lotes.mid(0, 2));
        EXPECT_EQ(d.Grid_LoteEntrada->footerText(QStringLiteral("PESO")), QStringLiteral("30,000"));
        EXPECT_EQ(d.Grid_LoteEntrada->footerText(QStringLiteral("QUANTIDADE_ETIQUETA")), QStringLiteral("2"));
        // Id and state columns stay hidden from the operator. The SIF column stays visible.
        for (const char* oculta :
             {"ID_LOTE_ENTRADA", "SITUACAO_BLOQUEIO", "ID_BLOQUEIO_LOTE_ENTRADA", "OBSERVACAO_PARECER"})
            EXPECT_FALSE(d.Grid_LoteEntrada->isColumnVisible(QString::fromLatin1(oculta))) << oculta;
        EXPECT_TRUE(d.Grid_LoteEntrada->isColumnVisible(QStringLiteral("SIF")));
        // Default fields: sector 1, motive 2 and `kParecer`. All pass the checks, and the document
        // dialog releases without asking to confirm, which the empty record after it shows.
        digita(d, {});
        d.B_Desbloqueio->click();
    });
    ASSERT_TRUE(j.abriu);
    EXPECT_FALSE(j.ficouAberta);
    EXPECT_EQ(j.resultado, int(QDialog::Accepted));
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();

    // The record is closed with the release's sector, motive, opinion and user, not those it was
    // blocked with.
    EXPECT_EQ(fechamento(registro),
              QStringLiteral("%1 %2 %3 %4 fechado").arg(setor).arg(motivoD).arg(kParecer, usuario));
    for (qint64 l : lotes.mid(0, 2))
        EXPECT_EQ(liberacoes(registro, l), 1) << l;
    // Only the label still held by RNC-8 keeps its flag. The fourth was never blocked.
    EXPECT_EQ(bloqueadas(lotes), QList<qint64>{lotes[2]}) << "the label of the newer document stays blocked";
    EXPECT_EQ(fechamento(novo).right(6), QStringLiteral("aberto"));
    // The screen searched again: the released document is gone.
    EXPECT_EQ(buscas, antes + 1);
    EXPECT_EQ(s.Qr_Bloqueio_Lote_Entrada->recordCount(), 1);
    EXPECT_EQ(s.Qr_Bloqueio_Lote_Entrada->asString(QStringLiteral("NUMERO_DOCUMENTO")),
              QStringLiteral("RNC-8"));
    EXPECT_EQ(s.lblStatus->text(), QStringLiteral("2 etiquetas desbloqueadas no documento RNC-7"));
}

TEST_P(DetalhesTest, ReleaseChecksStopInTheirOrderAndWriteNothing)
{
    const QList<qint64> lotes = etiquetas(2);
    const qint64 registro = bloco(lotes, QStringLiteral("RNC-9"));
    // A return of its own with a separate label, so that the last part of the second pass has a
    // return record to close.
    const qint64 registroDevolucao = [&] {
        devolucao(800);
        return bloco(etiquetas(1), QStringLiteral("DEV-1"), 800);
    }();
    // The document dialog prefixes the empty-field and empty-opinion warnings with the first text,
    // and the return dialog with the second. Other warnings read the same in both.
    const QString op = QStringLiteral("OPERAÇÃO NÃO PERMITIDA! ");
    const QString at = QStringLiteral("ATENÇÃO! ");
    struct Caso
    {
        const char* nome;
        Liberacao campos;
        QString documento; // the document dialog's warning
        QString devolucao; // the return dialog's
        // The widget that must hold the focus after the refusal, so the operator lands in the
        // field to correct.
        QWidget* (*foco)(DDocumento&);
    };
    auto noSetor = [](DDocumento& d) -> QWidget* { return d.Edt_SetorResponsavel; };
    auto noMotivo = [](DDocumento& d) -> QWidget* { return d.Edt_MotivoBloqueio; };
    auto noParecer = [](DDocumento& d) -> QWidget* { return d.DBMemo2; };
    const QString setorVazio = QStringLiteral("É necessário informar o campo \"Setor Responsável\".");
    const QString motivoVazio = QStringLiteral("É necessário informar o campo \"Motivo Desbloqueio\".");
    const QString curto = QStringLiteral(
        "Para realizar o Desbloqueio, é necessário informar o Parecer com valor maior que 10 caracteres!.");
    const QString inativo = QStringLiteral("Setor Responsável SETOR DESATIVADO inativo no sistema.");
    const QString desconhecido = QStringLiteral("Setor Responsável inválido ou não cadastrado.");
    const QString deBloqueio =
        QStringLiteral("Motivo Bloqueio SUSPEITA DE CONTAMINACAO não é do tipo de Desbloqueio.");
    const QString motivoInativo = QStringLiteral("Motivo Desbloqueio MOTIVO DESATIVADO inativo no sistema.");
    // Each case breaks one field and keeps the other two valid. The warning therefore names the
    // check that refused, and nothing may be written. Unknown sector 77 and inactive sector 2 get
    // different texts.
    const Caso casos[] = {
        {"no sector", {.setor = 0}, op + setorVazio, at + setorVazio, noSetor},
        // Typed and not left: the exit rules have not run; the release runs them.
        {"inactive sector", {.setor = 2}, inativo, inativo, noSetor},
        {"unknown sector", {.setor = 77}, desconhecido, desconhecido, noSetor},
        {"no motive", {.motivo = 0}, op + motivoVazio, at + motivoVazio, noMotivo},
        {"block motive", {.motivo = 1}, deBloqueio, deBloqueio, noMotivo},
        {"inactive motive", {.motivo = 3}, motivoInativo, motivoInativo, noMotivo},
        {"no opinion",
         {.parecer = QStringLiteral("   \n ")},
         op + QStringLiteral("Para realizar o Desbloqueio, é necessário informar o Parecer!."),
         at + QStringLiteral("É necessário informar o campo Parecer para o Desbloqueio!."),
         noParecer},
        {"ten characters", {.parecer = QStringLiteral("  1234567890  ")}, op + curto, at + curto, noParecer},
    };
    // The same cases run in the document dialog, then in the return dialog, which inherits the
    // same fields and release button.
    for (const bool devolve : {false, true}) {
        // Snapshot before the tab opens. Every refused case, in either dialog, must leave the
        // tables exactly like this.
        const QStringList antes = estado();
        TF_BloqueioProducao& s = abre(devolve ? &TF_BloqueioProducao::TbS_Devolucoes
                                              : &TF_BloqueioProducao::TbS_DocumentosBloqueados);
        s.B_Localizar->click();
        EXPECT_TRUE(aguardaPesquisa(&s));
        QToolButton* botao = devolve ? s.Spb_DetalhesDevolucaoBloqueio : s.Spb_DetalhesDocumentosBloqueio;
        ASSERT_TRUE(botao->isEnabled());
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (devolve ? " (return)" : " (document)"));
            // Each case is judged only by the messages its own click produced.
            dialogs->record.clear();
            QWidget* focado = nullptr;
            QWidget* esperado = nullptr;
            const Janela j = naJanela<DDocumento>(botao, [&](DDocumento& d) {
                // The return dialog releases only marked labels, so all are marked. Otherwise the
                // missing-selection warning would come instead of the field's.
                if (devolve) static_cast<DDevolucao&>(d).SpeedButton7->click();
                digita(d, c.campos);
                d.B_Desbloqueio->click();
                // Lets the refusal's focus change land before the focus is read.
                QCoreApplication::processEvents();
                focado = QApplication::focusWidget();
                esperado = c.foco(d);
            });
            EXPECT_TRUE(j.ficouAberta);
            // Exactly one warning per refused click, with no confirm asked first.
            EXPECT_EQ(dialogs->record, QStringList{aviso(devolve ? c.devolucao : c.documento)});
            EXPECT_EQ(focado, esperado);
            EXPECT_EQ(estado(), antes);
        }
        // Eleven characters pass.
        dialogs->record.clear();
        // Answers the return dialog's confirm question with Yes, so the release goes through.
        dialogs->confirmAnswers = {true};
        const Janela j = naJanela<DDocumento>(botao, [&](DDocumento& d) {
            if (devolve) static_cast<DDevolucao&>(d).SpeedButton7->click();
            digita(d, {.parecer = QStringLiteral(" 12345678901 ")});
            d.B_Desbloqueio->click();
        });
        EXPECT_EQ(j.resultado, int(QDialog::Accepted));
        // The closing goes to the record the dialog opened: RNC-9 in the document pass and DEV-1
        // in the return pass.
        EXPECT_EQ(fechamento(devolve ? registroDevolucao : registro).right(7), QStringLiteral("fechado"));
    }
}

TEST_P(DetalhesTest, ADocumentReleasedMeanwhileIsLeftAsItWasAndTheOperatorIsTold)
{
    const QList<qint64> lotes = etiquetas(2);
    const qint64 registro = bloco(lotes, QStringLiteral("RNC-10"));
    TF_BloqueioProducao& s = abre(&TF_BloqueioProducao::TbS_DocumentosBloqueados);
    s.B_Localizar->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    QStringList depois;
    // The dialog is opened while the document is still open, so it loads both labels.
    const Janela j = naJanela<DDocumento>(s.Spb_DetalhesDocumentosBloqueio, [&](DDocumento& d) {
        EXPECT_EQ(listadas(*d.Qr_Lote_Entrada), lotes);
        // Another workstation releases the document while this dialog is open.
        {
            // A second connection acts like another workstation. Its release of both labels is
            // written independently of the screen's session before this dialog's release.
            auto outra = plant->connect();
            EntradaBloqueio e;
            e.operacao = OperacaoBloqueio::LiberacaoDocumento;
            e.empresa = 1;
            e.setor = setor;
            e.motivo = motivoD;
            e.observacao = QStringLiteral("Liberado pelo laboratório");
            e.registro = registro;
            // An assertion failure returns only from the step, and the dialog is then closed with
            // Sair.
            ASSERT_EQ(ComandoBloqueio(*outra).executa(e).gravadas, 2);
        }
        // Snapshot after the other release. The dialog's own release must not change anything in
        // it.
        depois = estado();
        digita(d, {});
        d.B_Desbloqueio->click();
    });
    // The dialog still closes as accepted, with an information message instead of an error.
    EXPECT_EQ(j.resultado, int(QDialog::Accepted));
    EXPECT_EQ(dialogs->record,
              QStringList{QStringLiteral("information: Nenhuma etiqueta foi desbloqueada: o "
                                         "documento já foi desbloqueado por outro usuário.")});
    // The other release's opinion, sector and history rows stay as that release wrote them, not
    // overwritten by this dialog's defaults.
    EXPECT_EQ(estado(), depois) << "the other release keeps its data";
    EXPECT_TRUE(fechamento(registro).contains(QStringLiteral("Liberado pelo laboratório")));
    // The screen searched again and the released document is no longer listed.
    EXPECT_EQ(s.Qr_Bloqueio_Lote_Entrada->recordCount(), 0) << "the list shows it gone";
    EXPECT_EQ(s.lblStatus->text(),
              QStringLiteral(
                  "Nenhuma etiqueta desbloqueada: o documento RNC-10 já foi liberado por outro usuário."));

    // Opened for a document that is no longer open, the dialog shows no facts and no labels.
    DDocumento fechado(t.get());
    fechado.Abre(registro);
    fechado.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fechado.Edt_NumeroDocumento->text().isEmpty());
    EXPECT_TRUE(fechado.Lbl_SetorBloqueador->text().isEmpty());
    EXPECT_TRUE(fechado.Qr_Lote_Entrada->active());
    EXPECT_EQ(fechado.Qr_Lote_Entrada->recordCount(), 0);
}

TEST_P(DetalhesTest, LookupsOfferActiveSectorsAndUnblockMotivesAndFillTheField)
{
    const qint64 registro = bloco(etiquetas(1), QStringLiteral("RNC-12"));
    abre(&TF_BloqueioProducao::TbS_DocumentosBloqueados);
    // Built and shown directly instead of through the button, so the test keeps control between
    // lookups without a modal loop around it.
    DDocumento d(t.get());
    d.Abre(registro);
    d.show();
    d.activateWindow();
    // The dialog must be the active window for focus and F3 to reach its fields.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // Runs `passo` in the lookup dialog once it shows, then cancels it unless the step chose a row.
    auto naPesquisa = [](const std::function<void()>& passo) {
        // Queued with zero delay. It runs in the first event-loop pass, which is the lookup's own
        // loop once the click below opens it. Unless the step closed the lookup, it is then
        // cancelled so the click can return.
        QTimer::singleShot(0, F_PesquisaGlobal5, [passo] {
            passo();
            if (F_PesquisaGlobal5->isVisible()) F_PesquisaGlobal5->B_CancelaClick();
        });
    };
    auto codigos = [&](const std::function<void()>& abrePesquisa) {
        // Filled in the lookup's step and returned after `abrePesquisa()` comes back. The list
        // holds the first column of every row the lookup offered.
        QList<qint64> l;
        naPesquisa([&] {
            const platform::Query* q = F_PesquisaGlobal5->Query;
            for (int r = 0; q->active() && r < q->recordCount(); ++r)
                l << q->value(r, 0).toLongLong();
        });
        abrePesquisa();
        return l;
    };
    // Only sector 1: sector 2 is inactive.
    EXPECT_EQ(codigos([&] { d.btnSetorResponsavel->click(); }), QList<qint64>{1}) << "active sectors";
    // Only motive 2: motive 1 is of the block kind and motive 3 is inactive. F3 in the field opens
    // the same lookup as the button.
    EXPECT_EQ(codigos([&] {
                  d.Edt_MotivoBloqueio->setFocus();
                  QTest::keyClick(d.Edt_MotivoBloqueio, Qt::Key_F3);
              }),
              QList<qint64>{2})
        << "active unblock motives, by F3";

    // A chosen row fills the field and runs its exit rule.
    naPesquisa([] { F_PesquisaGlobal5->B_OKClick(); });
    d.btnMotivoBloqueio->click();
    EXPECT_EQ(d.Edt_MotivoBloqueio->value(), 2);
    EXPECT_EQ(d.Lbl_MotivoBloqueio->text(), QStringLiteral("LIBERADO APOS ANALISE"));
    EXPECT_EQ(d.idMotivo, motivoD);

    // Leaving a field with a block motive: refused, caption emptied, back in the field.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.Edt_MotivoBloqueio->setFocus();
    d.Edt_MotivoBloqueio->setValue(1);
    // Moving the focus out of the field runs its exit rule with the kind-"B" motive 1.
    d.DBMemo2->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->record,
              QStringList{aviso(
                  QStringLiteral("Motivo Bloqueio SUSPEITA DE CONTAMINACAO não é do tipo de Desbloqueio."))});
    EXPECT_TRUE(d.Lbl_MotivoBloqueio->text().isEmpty());
    // The refused motive clears the id, so a later release cannot use it.
    EXPECT_EQ(d.idMotivo, 0);
    EXPECT_EQ(QApplication::focusWidget(), d.Edt_MotivoBloqueio);
}

// ----- a return's block ---------------------------------------------------------------------------

TEST_P(DetalhesTest, ReturnReleasedInStepsShowsItsSituationEachTime)
{
    // A third sector, so the first step's release can be told apart from the second's in history
    // and record.
    const qint64 laboratorio = fx->setor(3, QStringLiteral("LABORATORIO"));
    devolucao(800);
    const QList<qint64> lotes = etiquetas(5);
    // Five labels weighing 10, 20, 30, 40 and 50, 150 in all, under return 800.
    const qint64 registro = bloco(lotes, QStringLiteral("DEV-800"), 800);
    TF_BloqueioProducao& s = abre(&TF_BloqueioProducao::TbS_Devolucoes);
    // With situation choice 2 the tab keeps listing the return even after its full release, which
    // the end of the test reads.
    s.RdG_SituacaoDevolucao->setItemIndex(2);
    s.B_Localizar->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    ASSERT_TRUE(s.Spb_DetalhesDevolucaoBloqueio->isVisible());
    ASSERT_TRUE(s.Spb_DetalhesDevolucaoBloqueio->isEnabled());

    // First step: two of five, by the laboratory.
    int antes = buscas;
    Janela j = naJanela<DDevolucao>(s.Spb_DetalhesDevolucaoBloqueio, [&](DDevolucao& d) {
        EXPECT_EQ(d.Lbl_SituacaoDescricao->text(), QStringLiteral("PENDENTE DE ANÁLISE"));
        EXPECT_EQ(d.Lbl_Resultado->text(), QStringLiteral("Não liberado"));
        EXPECT_EQ(d.Lbl_BoletimOcorrencia->text(), QStringLiteral("800"));
        // Report 800 gives order 800 - 100 = 700, as `devolucao()` writes it.
        EXPECT_EQ(d.Lbl_Pedido->text(), QStringLiteral("700"));
        EXPECT_EQ(d.Lbl_NotaDevolucao->text(), QStringLiteral("4711"));
        EXPECT_EQ(d.Lbl_Especie->text(), QStringLiteral("NFE"));
        EXPECT_EQ(d.Lbl_Serie->text(), QStringLiteral("1"));
        EXPECT_EQ(d.Lbl_SetorBloqueador->text(), QStringLiteral("1 QUALIDADE"));
        EXPECT_EQ(listadas(*d.Qr_Lote_Entrada), lotes);
        // Nothing marked yet, so the selected count is zero.
        EXPECT_EQ(d.Lbl_QtdeDevolucaoSelecionado->text(), QStringLiteral("0,00"));
        // Marks and their totals: ticked, inverted, inverted back, none, ticked again.
        struct Passo
        {
            std::function<void()> faz;
            const char *qtde, *peso;
        };
        // The totals follow the marks. Marking labels 1 and 2 gives 2 and 10 + 20 = 30. Inverting
        // gives 3 and 30 + 40 + 50 = 120, inverting back gives 2 and 30 again, clearing gives 0,
        // all gives 5 and 150, and clearing then marking 1 and 2 gives 2 and 30.
        const Passo passos[] = {
            {[&] {
                 marca(d.Grid_LoteEntrada, {lotes[0], lotes[1]});
             },
             "2,00", "30,000"},
            {[&] { d.SpeedButton9->click(); }, "3,00", "120,000"},
            {[&] { d.SpeedButton9->click(); }, "2,00", "30,000"},
            {[&] { d.SpeedButton8->click(); }, "0,00", "0,000"},
            {[&] { d.SpeedButton7->click(); }, "5,00", "150,000"},
            {[&] {
                 d.SpeedButton8->click();
                 marca(d.Grid_LoteEntrada, {lotes[0], lotes[1]});
             },
             "2,00", "30,000"},
        };
        for (const Passo& p : passos) {
            p.faz();
            EXPECT_EQ(d.Lbl_QtdeDevolucaoSelecionado->text(), QString::fromLatin1(p.qtde));
            EXPECT_EQ(d.Lbl_PesoDevolucaoSelecionado->text(), QString::fromLatin1(p.peso));
        }
        // Sector 3, the laboratory. Motive and opinion keep the defaults.
        digita(d, {.setor = 3});
        dialogs->confirmAnswers = {true};
        d.B_Desbloqueio->click();
    });
    ASSERT_EQ(j.resultado, int(QDialog::Accepted));
    EXPECT_EQ(dialogs->record, QStringList{kConfirma});
    // Only the two marked labels lose their flag. The other three stay blocked under the same
    // record.
    EXPECT_EQ(bloqueadas(lotes), lotes.mid(2));
    for (qint64 l : lotes.mid(0, 2))
        EXPECT_EQ(liberacoes(registro, l, laboratorio), 1);
    // The record takes this release's sector, motive, opinion and user and reads "fechado", though
    // three of its labels are still blocked.
    EXPECT_EQ(fechamento(registro),
              QStringLiteral("%1 %2 %3 %4 fechado").arg(laboratorio).arg(motivoD).arg(kParecer, usuario));
    // Key list 10, filled during the release, is empty again afterwards.
    EXPECT_TRUE(lista(10).isEmpty());
    EXPECT_EQ(buscas, antes + 1) << "the returns tab is searched again";
    EXPECT_EQ(s.lblStatus->text(), QStringLiteral("2 etiquetas desbloqueadas no documento DEV-800"));

    // Second step: the three still blocked, the rest; the record shows the first step's release.
    antes = buscas;
    dialogs->record.clear();
    j = naJanela<DDevolucao>(s.Spb_DetalhesDevolucaoBloqueio, [&](DDevolucao& d) {
        // After a partial release the dialog shows the record's situation, result and the first
        // step's sector, motive and opinion.
        EXPECT_EQ(d.Lbl_SituacaoDescricao->text(), QStringLiteral("ANALISADO"));
        EXPECT_EQ(d.Lbl_Resultado->text(), QStringLiteral("Liberado parcial"));
        EXPECT_EQ(d.Lbl_SetorBloqueador->text(), QStringLiteral("3 LABORATORIO"));
        EXPECT_EQ(d.Lbl_MotivoBloqueador->text(), QStringLiteral("2 LIBERADO APOS ANALISE"));
        EXPECT_EQ(d.DBMemo2->toPlainText(), kParecer);
        // Only the three still-blocked labels are offered, and all are marked for this step.
        EXPECT_EQ(listadas(*d.Qr_Lote_Entrada), lotes.mid(2));
        d.SpeedButton7->click();
        digita(d, {});
        dialogs->confirmAnswers = {true};
        d.B_Desbloqueio->click();
    });
    ASSERT_EQ(j.resultado, int(QDialog::Accepted));
    EXPECT_TRUE(bloqueadas(lotes).isEmpty());
    EXPECT_EQ(s.lblStatus->text(), QStringLiteral("3 etiquetas desbloqueadas no documento DEV-800"));
    for (qint64 l : lotes.mid(2))
        EXPECT_EQ(liberacoes(registro, l), 1);
    // The record now carries this step's sector, the fixture's one, replacing the laboratory's.
    EXPECT_EQ(fechamento(registro),
              QStringLiteral("%1 %2 %3 %4 fechado").arg(setor).arg(motivoD).arg(kParecer, usuario));
    // Nothing left to release: the tab's buttons say so, and the record reads as released in full.
    ASSERT_EQ(s.Qr_Bloqueio_Devolucao->recordCount(), 1);
    EXPECT_EQ(s.Qr_Bloqueio_Devolucao->asString(QStringLiteral("RESULTADO")),
              QStringLiteral("Liberado Integral"));
    EXPECT_FALSE(s.Spb_DetalhesDevolucaoBloqueio->isEnabled());
    // Loaded with `Abre` and never shown, the dialog still computes the result caption.
    DDevolucao d(t.get());
    d.Abre(registro);
    EXPECT_EQ(d.Lbl_Resultado->text(), QStringLiteral("Liberado Integral"));
}

TEST_P(DetalhesTest, ReturnReleaseTakesTheMarkedRowsTheGridShowsAfterAYes)
{
    devolucao(800);
    const QList<qint64> lotes = etiquetas(3);
    const qint64 registro = bloco(lotes, QStringLiteral("DEV-800"), 800);
    TF_BloqueioProducao& s = abre(&TF_BloqueioProducao::TbS_Devolucoes);
    s.B_Localizar->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    const QStringList inicio = estado();
    QStringList depoisDoNao;
    int marcadasDepoisDoNao = 0;
    const Janela j = naJanela<DDevolucao>(s.Spb_DetalhesDevolucaoBloqueio, [&](DDevolucao& d) {
        // Valid fields but nothing marked: the release stops at the selection warning before any
        // confirm.
        digita(d, {});
        d.B_Desbloqueio->click();
        EXPECT_EQ(dialogs->record,
                  QStringList{aviso(QStringLiteral(
                      "ATENÇÃO! É necessário selecionar as Etiquetas para realizar esta operação!"))});
        // All marked, the grid's own filter showing only the first label.
        d.SpeedButton7->click();
        const platform::Query& q = *d.Qr_Lote_Entrada;
        // The filter on the first label's box number leaves one visible row, while all three stay
        // marked in the query.
        d.Grid_LoteEntrada->setFilterActive(true);
        d.Grid_LoteEntrada->setFilterText(
            QStringLiteral("NUMERO_CAIXA"),
            q.value(linhaDe(q, lotes[0]), q.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString());
        ASSERT_EQ(d.Grid_LoteEntrada->visibleRowCount(), 1);
        dialogs->record.clear();
        // No to the confirm: the dialog stays open, nothing is written and the marks remain.
        dialogs->confirmAnswers = {false};
        d.B_Desbloqueio->click();
        ASSERT_TRUE(d.isVisible()) << "No keeps the dialog open";
        depoisDoNao = estado();
        // Counts SELECIONADO over all query rows, hidden ones included. 3 means the No kept every
        // mark.
        for (int r = 0; r < q.recordCount(); ++r)
            marcadasDepoisDoNao += q.value(r, q.fieldIndex(QStringLiteral("SELECIONADO"))).toInt();
        // Yes this time: only the marked row the grid shows is released.
        dialogs->confirmAnswers = {true};
        d.B_Desbloqueio->click();
    });
    // One confirm per release click that got past the selection check. The first click was refused
    // before asking.
    EXPECT_EQ(dialogs->record, (QStringList{kConfirma, kConfirma}));
    EXPECT_EQ(depoisDoNao, inicio) << "No writes nothing and leaves key list 10 empty";
    EXPECT_EQ(marcadasDepoisDoNao, 3) << "No keeps the marks";
    EXPECT_EQ(j.resultado, int(QDialog::Accepted));
    // The two marked rows hidden by the filter keep their flags.
    EXPECT_EQ(bloqueadas(lotes), lotes.mid(1)) << "the hidden marked rows are not released";
    EXPECT_EQ(liberacoes(registro, lotes[0]), 1);
    EXPECT_TRUE(lista(10).isEmpty());
}

TEST_P(DetalhesTest, ReturnLabelsTakenMeanwhileLeaveTheRecordAsItWas)
{
    devolucao(800);
    const QList<qint64> lotes = etiquetas(3);
    const qint64 registro = bloco(lotes, QStringLiteral("DEV-800"), 800);
    TF_BloqueioProducao& s = abre(&TF_BloqueioProducao::TbS_Devolucoes);
    s.B_Localizar->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    QStringList antes;
    const Janela j = naJanela<DDevolucao>(s.Spb_DetalhesDevolucaoBloqueio, [&](DDevolucao& d) {
        // Marked while both are still blocked under this record.
        marca(d.Grid_LoteEntrada, {lotes[0], lotes[1]});
        // Meanwhile one is released elsewhere, the other blocked again under a newer document.
        fx->desbloqueia(lotes[0], registro, dia(2024, 3, 13));
        fx->bloqueia({lotes[1]}, {.data = dia(2024, 3, 14), .documento = QStringLiteral("RNC-NOVO")});
        // Snapshot after the outside changes. The dialog's release must add nothing to it.
        antes = estado();
        digita(d, {});
        dialogs->confirmAnswers = {true};
        d.B_Desbloqueio->click();
    });
    EXPECT_EQ(j.resultado, int(QDialog::Accepted));
    // The operator confirms first, and only then learns that none of the marked labels could be
    // released.
    EXPECT_EQ(
        dialogs->record,
        (QStringList{kConfirma, QStringLiteral("information: Nenhuma etiqueta foi desbloqueada: as etiquetas "
                                               "selecionadas já foram desbloqueadas ou bloqueadas em outro "
                                               "documento por outro usuário.")}));
    EXPECT_EQ(estado(), antes) << "no history row, and the record keeps what it had";
    // The record stays open: no label was released through it.
    EXPECT_EQ(fechamento(registro).right(6), QStringLiteral("aberto"));
}

TEST_P(DetalhesTest, AFailureInTheMiddleOfAReleaseLeavesNothingChanged)
{
    devolucao(800);
    // Six labels in each record, so each release writes more history rows than the refused fourth
    // one.
    const qint64 documento = bloco(etiquetas(6), QStringLiteral("RNC-11"));
    const qint64 retorno = bloco(etiquetas(6), QStringLiteral("DEV-800"), 800);
    // The history refuses the fourth row of the release.
    fx->falhaHistoricoAPartirDe(historicos() + 3);
    for (const bool devolve : {false, true}) {
        SCOPED_TRACE(devolve ? "return" : "document");
        TF_BloqueioProducao& s = abre(devolve ? &TF_BloqueioProducao::TbS_Devolucoes
                                              : &TF_BloqueioProducao::TbS_DocumentosBloqueados);
        s.B_Localizar->click();
        EXPECT_TRUE(aguardaPesquisa(&s));
        const QStringList antes = estado();
        const int buscasAntes = buscas;
        // One `naJanela<DDocumento>` serves both tabs, since the return dialog derives from the
        // document dialog.
        const Janela j = naJanela<DDocumento>(
            devolve ? s.Spb_DetalhesDevolucaoBloqueio : s.Spb_DetalhesDocumentosBloqueio, [&](DDocumento& d) {
                if (devolve) static_cast<DDevolucao&>(d).SpeedButton7->click();
                digita(d, {});
                dialogs->confirmAnswers = {true};
                d.B_Desbloqueio->click();
            });
        // The failed release closes the dialog as rejected, after the error message.
        EXPECT_EQ(j.resultado, int(QDialog::Rejected));
        ASSERT_FALSE(dialogs->record.isEmpty());
        EXPECT_TRUE(dialogs->record.last().startsWith(kFalha)) << dialogs->record.last().toStdString();
        // The forced failure's text follows the dialog's own error line, so the database error
        // reaches the operator.
        EXPECT_TRUE(dialogs->record.last().contains(QStringLiteral("falha provocada")))
            << dialogs->record.last().toStdString();
        // The rows written before the failure were undone along with everything else.
        EXPECT_EQ(estado(), antes) << "no history row, no flag, the record open, key lists as they were";
        // The failed release leaves no transaction open on the screen's session.
        EXPECT_FALSE(session->inTransaction());
        EXPECT_EQ(buscas, buscasAntes) << "no search after a failed write";
    }
    EXPECT_EQ(fechamento(documento).right(6), QStringLiteral("aberto"));
    EXPECT_EQ(fechamento(retorno).right(6), QStringLiteral("aberto"));
}

TEST_P(DetalhesTest, ReturnsTabButtonsFollowTheCurrentRow)
{
    // Two returns, 800 and 801, each with one label.
    devolucao(800);
    devolucao(801);
    const QList<qint64> a = etiquetas(1), b = etiquetas(1);
    // The first return (older) is released in full, the second still holds its label.
    const qint64 liberado =
        fx->bloqueia(a, {.data = dia(2024, 3, 10), .boletim = 800, .setor = setor, .motivo = motivoB});
    // The older return's only label is released on 11/03, so that return has nothing pending.
    fx->desbloqueia(a[0], liberado, dia(2024, 3, 11));
    fx->bloqueia(b, {.data = dia(2024, 3, 12), .boletim = 801, .setor = setor, .motivo = motivoB});
    TF_BloqueioProducao& s = abre(&TF_BloqueioProducao::TbS_Devolucoes);
    // Situation choice 2 lists both returns, the released and the pending one, ordered older
    // first.
    s.RdG_SituacaoDevolucao->setItemIndex(2);
    s.B_Localizar->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    ASSERT_EQ(s.Qr_Bloqueio_Devolucao->recordCount(), 2);
    // Row 0 is the released return and row 1 the pending one. Going back to row 0 checks that the
    // buttons disable again after being enabled.
    for (const auto& [linha, pendente] : {std::pair{0, false}, std::pair{1, true}, std::pair{0, false}}) {
        s.Qr_Bloqueio_Devolucao->moveTo(linha);
        EXPECT_EQ(s.Spb_DetalhesDevolucaoBloqueio->isEnabled(), pendente) << linha;
        EXPECT_EQ(s.B_Desbloquear->isEnabled(), pendente) << linha;
    }
}

// ----- export -------------------------------------------------------------------------------------

namespace {
// The first sheet's name of an exported file, read back by the system's Python.
QString nomePlanilha(const QString& arquivo)
{
    // The system's python3 reads the first sheet's name, with openpyxl for .xlsx and xlrd for
    // anything else. If it fails or does not finish in 30 s, the output is empty and the
    // comparison fails.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl, xlrd\n"
                            "f = sys.argv[1]\n"
                            "print(openpyxl.load_workbook(f).sheetnames[0] if f.endswith('.xlsx') "
                            "else xlrd.open_workbook(f).sheet_names()[0])\n"),
             arquivo});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

TEST_P(DetalhesTest, ExportsAreNamedAfterTheirTabOrDialog)
{
    // A return and a document, so both tabs have rows to export.
    devolucao(800);
    bloco(etiquetas(2), QStringLiteral("DEV-800"), 800);
    bloco(etiquetas(1), QStringLiteral("RNC-7"));
    QTemporaryDir pasta;
    TF_BloqueioProducao& s = abre(&TF_BloqueioProducao::TbS_DocumentosBloqueados);
    s.B_Localizar->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    // Answers the export's save dialog with this path. The .xls extension is read back with xlrd.
    dialogs->saveAnswers = {pasta.filePath(QStringLiteral("documentos.xls"))};
    s.SpeedButton4->click();
    EXPECT_EQ(nomePlanilha(pasta.filePath(QStringLiteral("documentos.xls"))),
              QStringLiteral("Documentos Bloqueados"));

    // Changing the tab searches, then Localizar searches again with the tab's own filters.
    s.PgC_ControleQualidade->setCurrentWidget(s.TbS_Devolucoes);
    EXPECT_TRUE(aguardaPesquisa(&s));
    s.B_Localizar->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    dialogs->saveAnswers = {pasta.filePath(QStringLiteral("devolucoes.xlsx"))};
    s.SpeedButton10->click();
    EXPECT_EQ(nomePlanilha(pasta.filePath(QStringLiteral("devolucoes.xlsx"))), QStringLiteral("Devoluções"));

    // The export runs inside the detail dialog. The dialog stays open, so Sair closes it
    // afterwards.
    const Janela j = naJanela<DDevolucao>(s.Spb_DetalhesDevolucaoBloqueio, [&](DDevolucao& d) {
        dialogs->saveAnswers = {pasta.filePath(QStringLiteral("detalhe.xlsx"))};
        d.SpeedButton10->click();
    });
    EXPECT_TRUE(j.abriu);
    EXPECT_EQ(nomePlanilha(pasta.filePath(QStringLiteral("detalhe.xlsx"))),
              QStringLiteral("Detalhes Bloqueio"));
    // One completion message per export: documents tab, returns tab and detail dialog.
    EXPECT_EQ(dialogs->record.filter(QStringLiteral("Exportação do grid concluída.")).size(), 3)
        << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

TEST_P(DetalhesTest, DetailDialogsScreenshots)
{
    // Pictures are taken on one backend only.
    if (GetParam() != Backend::SQLite) GTEST_SKIP() << "one picture is enough";
    devolucao(800);
    fx->produto(600, QStringLiteral("ALCATRA"));
    QList<qint64> lotes;
    // Twelve labels. Numbers are "2403" plus the index padded to four digits, e.g. i = 0 gives
    // "24030001". Products alternate 500 (even i) and 600 (odd i), and weights rise by 0.75 from
    // 18.5, e.g. i = 3 gives 20.75.
    for (int i = 0; i < 12; ++i)
        lotes << fx->etiqueta({.numero = QStringLiteral("2403%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                               .produto = i % 2 ? 600 : 500,
                               .peso = 18.5 + i * 0.75});
    // The first eight labels go under the return and the last four under the document.
    const qint64 retorno = bloco(lotes.mid(0, 8), QStringLiteral("DEV-800"), 800);
    const qint64 documento = bloco(lotes.mid(8), QStringLiteral("RNC-0042"));
    // No WHERE: every record and history row gets the same observation, so all three dialogs show
    // it.
    plant->sql(QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET OBSERVACAO = 'Temperatura acima do "
                              "limite na entrega'"));
    plant->sql(QStringLiteral("UPDATE KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA SET OBSERVACAO_PARECER = "
                              "'Temperatura acima do limite na entrega'"));
    abre(&TF_BloqueioProducao::TbS_Devolucoes);
    // Pictures go to the folder in QC_TEST_SCREENSHOTS, or to a temporary folder removed at the
    // end of the test.
    const QString pasta = qEnvironmentVariable("QC_TEST_SCREENSHOTS");
    QTemporaryDir temporaria;
    auto salva = [&](QWidget& w, const char* nome) {
        // Pending layout and paint events run first, so the grab shows the finished dialog.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.grab().save((pasta.isEmpty() ? temporaria.path() : pasta) + QLatin1Char('/') +
                                  QString::fromLatin1(nome)));
    };

    DDevolucao r(t.get());
    r.Abre(retorno);
    r.resize(1280, 800);
    r.show();
    QCoreApplication::processEvents();
    // Three marked labels make the selected totals show in the picture.
    marca(r.Grid_LoteEntrada, {lotes[0], lotes[3], lotes[4]});
    digita(r, {});
    // Called directly, because `digita` does not leave the fields. The exit rules fill the sector
    // and motive captions as if the operator had tabbed out.
    r.Edt_SetorResponsavelExit();
    r.Edt_MotivoBloqueioExit();
    salva(r, "return-detail.png");
    r.close();

    DDocumento d(t.get());
    d.Abre(documento);
    d.resize(1280, 720);
    d.show();
    salva(d, "document-detail.png");
    d.close();

    DEtiqueta e(t.get());
    // Opened with the id of the newest history row.
    e.Abre(plant
               ->scalar(QStringLiteral("SELECT MAX(ID_HIST_BLOQUEIO_LOTE_ENTRADA) FROM "
                                       "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA"))
               .toLongLong());
    e.show();
    salva(e, "label-detail.png");
}

// Every test above runs once per backend. `GetParam()` reports which one.
INSTANTIATE_ON_BOTH_BACKENDS(DetalhesTest);

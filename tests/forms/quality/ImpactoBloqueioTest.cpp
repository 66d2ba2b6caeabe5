// The impact check before a block (labels already shipped, invoiced, consumed, requisitioned or cancelled
// in a stock count) and the recall list of a hold, on both backends: the rows the statements return, what
// each of the operator's choices writes, and the recall list's totals and printed report.

#include <tests/support/AguardaPesquisa.h>
#include <tests/support/PdfText.h>
#include <tests/support/TelaQualidadeTest.h>

#include <data/AliasBanco.h>
#include <data/quality/ComandoBloqueio.h>
#include <data/quality/ImpactoBloqueio.h>
#include <forms/common/C_PesquisaGlobal5.h>
#include <forms/quality/U_BloqueioProducaoDetalhe.h>
#include <forms/quality/U_BloqueioProducaoImpacto.h>
#include <forms/quality/U_BloqueioProducaoRecall.h>
#include <plantdb/generator/DemoPlant.h>
#include <platform/i18n/Formatting.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <optional>

// Rows compared as lists of texts read as texts when they differ.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using Escolha = TF_BloqueioProducaoImpacto::Escolha;

// Every fact is dated from this instant: loadings, consumptions, requisitions and stock counts
// read 12/03/2024 08:00:00. Order invoicing and invoice emission are one day later, so the
// invoiced row reads 13/03.
const QDateTime kDia = QDateTime(QDate(2024, 3, 12), QTime(8, 0));

// Each test gets sector 1, reason 1, two customers and production table 30. The helpers below each
// write one kind of fact about a label, and the screen helpers drive a block as the operator
// would.
class ImpactoBloqueioTest : public TelaQualidadeTest
{
protected:
    void SetUp() override
    {
        TelaQualidadeTest::SetUp();
        // The inserts below are only made when the base setup has not skipped the test.
        if (IsSkipped()) return;
        // Sector 1 and reason 1 are the codes that bloqueia types into the block dialog. Table 30
        // is the one every production order from consumida points to, which the rows show as "O.P.
        // 30".
        fx->setor(1, QStringLiteral("QUALIDADE"));
        fx->motivo(1, QStringLiteral("SUSPEITA DE CONTAMINACAO"));
        cliente(1, QStringLiteral("FRIGORIFICO NORTE"));
        cliente(2, QStringLiteral("MERCADO SUL"));
        fx->ordemProducao(30);
    }
    void TearDown() override
    {
        // Both hooks are static members of the dialog classes and capture test locals by
        // reference. Left set, they would outlive those locals and fire in the next test.
        TF_BloqueioProducaoImpacto::Resposta = nullptr;
        TF_BloqueioProducaoRecall::AoMostrar = nullptr;
        TelaQualidadeTest::TearDown();
    }

    // ----- the plant's facts ----------------------------------------------------------------------
    void cliente(int codigo, const QString& nome)
    {
        // Customer 1 and 2 names are the RAZAO_SOCIAL values the impact and recall rows are
        // compared against.
        plant->sql(
            QStringLiteral("INSERT INTO KELDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (?, ?)"),
            {codigo, nome});
    }
    // One order of company 1 and one order item that both carry the number `id`. Because of this,
    // expedida can pass its `pedido` argument as the item number and the load still lands on that
    // order.
    void pedido(int id, int cliente)
    {
        // DATA_FATURAMENTO is set a day after kDia.
        plant->sql(QStringLiteral("INSERT INTO KELDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, "
                                  "CODIGO_CLIENTE, DATA_FATURAMENTO) VALUES (?, 1, ?, ?)"),
                   {id, cliente, kDia.addDays(1)});
        plant->sql(QStringLiteral("INSERT INTO KELDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, "
                                  "SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (?, ?, ?)"),
                   {id, id, fx->produto(500)});
    }
    // Series '1' and kind 'NFE' give the rows' invoice text: number 5001 reads "NFE 5001-1".
    void nota(int id, int numero, int pedido, int cliente)
    {
        plant->sql(
            QStringLiteral("INSERT INTO KELDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, "
                           "ESPECIE, SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, DATA_EMISSAO) "
                           "VALUES (?, ?, '1', 'NFE', ?, ?, ?)"),
            {id, numero, pedido, cliente, kDia.addDays(1)});
    }
    // A label of stock location `almoxarifado` loaded on order `pedido` (its flag still says in stock).
    qint64 expedida(const QString& numero, int pedido, double peso = 10.5, int almoxarifado = 10)
    {
        // m_itemLote starts at 700 and is pre-incremented, so the first loaded label of a test
        // gets item-lot 701, the next 702, and so on: each label has its own loading row.
        const qint64 lote = ++m_itemLote;
        // The loading row's DATA_MOVIMENTACAO is kDia, the date shown for "Expedida" and the
        // recall list's expedition column.
        plant->sql(QStringLiteral("INSERT INTO KELDA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, "
                                  "SEQUENCIAL_ITEM_PEDIDO, DATA_MOVIMENTACAO) VALUES (?, ?, ?)"),
                   {lote, pedido, kDia});
        // The label is linked to its loading row only through itemPedidoLote.
        LabelFixture::Etiqueta e;
        e.numero = numero;
        e.itemPedidoLote = lote;
        e.peso = peso;
        e.almoxarifado = almoxarifado;
        return fx->etiqueta(e);
    }
    // A label with no loading, consumption, requisition or count behind it, which neither list
    // shows.
    qint64 livre(const QString& numero, double peso = 10.5)
    {
        LabelFixture::Etiqueta e;
        e.numero = numero;
        e.peso = peso;
        return fx->etiqueta(e);
    }
    qint64 consumida(const QString& numero)
    {
        // The label's own id is reused as the production order id and the weighing id. Each
        // consumed label therefore gets its own order, and every such order is of table 30.
        const qint64 id = livre(numero);
        plant->sql(QStringLiteral("INSERT INTO KELDA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) "
                                  "VALUES (?, 30)"),
                   {id});
        // The deboning weighing is what ties the label (ID_LOTE_ENTRADA) to the order.
        plant->sql(
            QStringLiteral("INSERT INTO KELDA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_LOTE_ENTRADA, "
                           "ID_ORDEM_PRODUCAO, PESO, DATA_MOVIMENTO) VALUES (?, ?, ?, 10, ?)"),
            {id, id, id, kDia});
        return id;
    }
    qint64 requisitada(const QString& numero)
    {
        // Keys 60 and 61 are fixed, so each test calls this at most once. "Requisição 60" in the
        // rows is the requisition's id.
        const qint64 id = livre(numero);
        plant->sql(QStringLiteral("INSERT INTO KELDA_VEN.REQUISICAO_PRODUTO (ID_REQUISICAO_PRODUTO, "
                                  "CODIGO_ALMOXARIFADO, DATA_MOVIMENTO) VALUES (60, 10, ?)"),
                   {kDia});
        plant->sql(
            QStringLiteral("INSERT INTO KELDA_VEN.REQUISICAO_PRODUTO_ITEM (ID_REQUISICAO_PRODUTO_ITEM, "
                           "ID_REQUISICAO_PRODUTO, USUARIO) VALUES (61, 60, 'ESTOQUE')"));
        // The label points at requisition item 61, and through it at requisition 60 of stock
        // location 10.
        plant->sql(QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET ID_REQUISICAO_PRODUTO_ITEM = 61 "
                                  "WHERE ID_LOTE_ENTRADA = ?"),
                   {id});
        return id;
    }
    qint64 cancelada(const QString& numero)
    {
        // Keys 40 and 41 are fixed as well, so each test calls this at most once. "Inventário 40"
        // is the stock count's id.
        const qint64 id = livre(numero);
        plant->sql(QStringLiteral("INSERT INTO KELDA_PCP.INVENTARIO (ID_INVENTARIO, CODIGO_ALMOXARIFADO, "
                                  "DATA_FIM_CONTAGEM) VALUES (40, 10, ?)"),
                   {kDia});
        plant->sql(QStringLiteral("INSERT INTO KELDA_PCP.INVENTARIO_PRODUTO (ID_INVENTARIO_PRODUTO, "
                                  "ID_INVENTARIO) VALUES (41, 40)"));
        // Listing the label among a count product's cancelled labels is what makes it "Cancelada
        // no inventário".
        plant->sql(QStringLiteral("INSERT INTO KELDA_PCP.INVENTARIO_CANCELADAS (ID_INVENTARIO_PRODUTO, "
                                  "ID_LOTE_ENTRADA) VALUES (41, ?)"),
                   {id});
        return id;
    }

    // Rows of an open query as "F1|F2|...", values as the grid shows them.
    static QStringList linhas(const platform::Query& q, const QStringList& campos)
    {
        // Records come in the query's own order. Each field is looked up by name and formatted the
        // way the grid shows it, so 10.5 reads "10,5" and a null leaves nothing between two bars,
        // as in "…|100||".
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList l;
            for (const QString& c : campos)
                l << platform::formatValue(q.value(r, q.fieldIndex(c)));
            out << l.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList estado()
    {
        // Snapshot of block records, history rows and every label's flag, in key order. Comparing
        // two snapshots shows whether anything was written in between.
        QStringList out;
        for (const char* sql : {"SELECT * FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA ORDER BY 1",
                                "SELECT * FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA ORDER BY 1",
                                "SELECT ID_LOTE_ENTRADA, BLOQUEADO FROM KELDA_PCP.LOTE_ENTRADA ORDER BY 1"}) {
            const platform::ResultSet rs = plant->sql(QString::fromLatin1(sql));
            for (int r = 0; r < rs.rowCount(); ++r) {
                QStringList l;
                for (int c = 0; c < rs.columnCount(); ++c)
                    l << celula(rs.at(r, c));
                out << l.join(QLatin1Char('|'));
            }
        }
        return out;
    }
    QList<qint64> bloqueadas()
    {
        // Ids ascend, and label ids follow creation order, so expected lists are written in the
        // order the labels were made.
        const platform::ResultSet rs =
            plant->sql(QStringLiteral("SELECT ID_LOTE_ENTRADA FROM KELDA_PCP.LOTE_ENTRADA WHERE BLOQUEADO = "
                                      "1 ORDER BY ID_LOTE_ENTRADA"));
        QList<qint64> out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.at(r, 0).toLongLong();
        return out;
    }

    // ----- the screen -----------------------------------------------------------------------------
    void abreTela()
    {
        // The search covers company 1 and stock location 10, where expedida and livre put their
        // labels by default. A label of location 20 is never listed here.
        mostraTela();
        t->edtEmpresa->setValue(1);
        t->edtAlmoxarifado->setValue(10);
        t->RdG_Situacao->setItemIndex(0);
        t->RdG_SituacaoEtiquetas->setItemIndex(1);
        t->B_Localizar->click();
        ASSERT_TRUE(aguardaPesquisa(t.get()));
        // Cleared so that later checks of the dialog record see only what the block itself showed.
        dialogs->record.clear();
    }
    void marca(const QStringList& numeros)
    {
        const platform::Query& q = *t->Q_LoteEntrada;
        // Grid rows may be sorted differently from the query. The number is searched in view
        // order, and the position found is the model row whose first column's check box is ticked.
        const QList<int> ordem = t->cxGridLoteEntrada->rowsInViewOrder();
        QAbstractItemModel* m = t->cxGridLoteEntrada->view()->model();
        for (const QString& n : numeros) {
            int achou = -1;
            for (int i = 0; i < ordem.size() && achou < 0; ++i)
                if (q.value(ordem.at(i), q.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString() == n)
                    achou = i;
            // A failed lookup records the failure and leaves marca. Labels after it in `numeros`
            // are not ticked.
            ASSERT_GE(achou, 0) << "label " << n.toStdString() << " is not listed";
            m->setData(m->index(achou, 0), Qt::Checked, Qt::CheckStateRole);
        }
    }

    // "Bloquear" as the operator presses it and confirms; the impact dialog, when it comes, is answered
    // `escolha` and its labels noted; the block dialog, when it comes, is filled and written.
    struct Bloqueio
    {
        // True only when the impact dialog's hook ran, that is, when the selection had at least
        // one impacted label.
        bool perguntou = false;
        QStringList mostradas; // the impact dialog's rows: label|what happened
        // True once the watcher found the block detail dialog visible and filled it.
        bool dialogoBloqueio = false;
    };
    // Clicking B_Bloquear runs the confirmation, the impact question and the block dialog modally,
    // all inside the click. The hook answers the impact question, and a 5 ms timer, which fires
    // inside the nested event loops, finds and fills the block dialog.
    Bloqueio bloqueia(Escolha escolha)
    {
        Bloqueio b;
        // Captures `b` and `escolha` by reference. It is cleared again before both go out of
        // scope.
        TF_BloqueioProducaoImpacto::Resposta = [&](TF_BloqueioProducaoImpacto& d) {
            b.perguntou = true;
            // The rows are read while the dialog still has its query open, before the answer is
            // returned.
            b.mostradas =
                linhas(*d.Q_Impacto, {QStringLiteral("NUMERO_CAIXA"), QStringLiteral("OCORRENCIA")});
            return escolha;
        };
        QTimer vigia;
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, t.get(), [&] {
            auto* d = qobject_cast<TF_BloqueioProducaoDetalhe*>(QApplication::activeModalWidget());
            // The dialog may not be up yet, or another modal window may be active. The watcher
            // tries again on the next tick.
            if (!d || !d->isVisible()) return;
            // Stopped before filling, so the dialog is filled and submitted only once.
            vigia.stop();
            b.dialogoBloqueio = true;
            QTimer::singleShot(10000, d, [d] { d->done(99); }); // never hang
            d->edtSetorResponsavel->setValue(1);
            d->edtMotivoBloqueio->setValue(1);
            d->Edt_NumeroDocumento->setText(QStringLiteral("DOC-IMPACTO"));
            d->B_Bloquear->click();
        });
        vigia.start();
        // The single scripted answer accepts the "Confirma o Bloqueio…" question that comes before
        // the impact check.
        dialogs->confirmAnswers = {true};
        // Returns only after every dialog the block raised has closed.
        t->B_Bloquear->click();
        vigia.stop();
        // EXPECT rather than ASSERT, so `b` is still returned when the wait fails.
        EXPECT_TRUE(aguardaPesquisa(t.get()));
        TF_BloqueioProducaoImpacto::Resposta = nullptr;
        return b;
    }

    qint64 m_itemLote = 700;
};

TEST_P(ImpactoBloqueioTest, EachKindOfFactIsListedWithItsCustomerOrderAndInvoice)
{
    pedido(100, 1);
    pedido(200, 2);
    nota(90, 5001, 200, 2);
    // A second company with stock location 20, and the user's rights cut to company 1 only.
    fx->empresa(2);
    fx->almoxarifado(20, 2);
    plant->sql(QStringLiteral("DELETE FROM KELDA.USUARIO_EMPRESA WHERE CODIGO_EMPRESA <> 1"));
    // Index order: 0 CX-EXP, 1 CX-FAT, 2 CX-OP, 3 CX-REQ, 4 CX-INV, 5 CX-LIVRE, 6 CX-OUTRA. The
    // free and other-company labels must not come back.
    QList<qint64> ids{expedida(QStringLiteral("CX-EXP"), 100), expedida(QStringLiteral("CX-FAT"), 200),
                      consumida(QStringLiteral("CX-OP")), requisitada(QStringLiteral("CX-REQ")),
                      cancelada(QStringLiteral("CX-INV")), livre(QStringLiteral("CX-LIVRE")),
                      // Shipped too, but of a company the user may not work with: not shown.
                      expedida(QStringLiteral("CX-OUTRA"), 100, 10.5, 20)};

    // A query on the database alias, opened by AbreImpactoBloqueio with the rows shown below.
    platform::Query q(nullptr, AliasBanco);
    // A label handed over twice (it fills two grid rows) is listed once.
    AbreImpactoBloqueio(q, ids + QList<qint64>{ids[1]});
    // Rows come sorted by label number (EXP, FAT, INV, OP, REQ). CX-EXP's order 100 has no
    // invoice, so its invoice cell is empty. Production, requisition and count rows have no
    // customer and carry their document instead.
    EXPECT_EQ(linhas(q, {QStringLiteral("NUMERO_CAIXA"), QStringLiteral("PESO"), QStringLiteral("OCORRENCIA"),
                         QStringLiteral("DATA_OCORRENCIA"), QStringLiteral("CODIGO_CLIENTE"),
                         QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("SEQUENCIAL_PEDIDO"),
                         QStringLiteral("NOTA_FISCAL"), QStringLiteral("DOCUMENTO")}),
              (QStringList{
                  QStringLiteral("CX-EXP|10,5|Expedida|12/03/2024 08:00:00|1|FRIGORIFICO NORTE|100||"),
                  QStringLiteral("CX-FAT|10,5|Faturada|13/03/2024 08:00:00|2|MERCADO SUL|200|NFE 5001-1|"),
                  QStringLiteral("CX-INV|10,5|Cancelada no inventário|12/03/2024 08:00:00|||||Inventário 40"),
                  QStringLiteral("CX-OP|10,5|Consumida na OP|12/03/2024 08:00:00|||||O.P. 30"),
                  QStringLiteral("CX-REQ|10,5|Requisitada|12/03/2024 08:00:00|||||Requisição 60"),
              }));
    // The impacted ids follow the row order above: 0, 1, 4, 2, 3.
    EXPECT_EQ(EtiquetasImpactadas(q), (QList<qint64>{ids[0], ids[1], ids[4], ids[2], ids[3]}));
    // The key list the read went through is gone with it.
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.CLAUSULA_IN")).toLongLong(), 0);

    // A free label alone gives an empty result rather than an error.
    AbreImpactoBloqueio(q, {ids[5]});
    EXPECT_TRUE(q.isEmpty());
}

TEST_P(ImpactoBloqueioTest, WithoutAnyImpactedLabelNoDialogComesAndTheBlockIsWritten)
{
    // Neither label has any fact, so nothing is impacted.
    const qint64 a = livre(QStringLiteral("CX-A"));
    const qint64 b = livre(QStringLiteral("CX-B"));
    abreTela();
    marca({QStringLiteral("CX-A"), QStringLiteral("CX-B")});
    // Cancelar would stop the block, but it is never read: no question is asked, and the block
    // goes on to its dialog.
    const Bloqueio r = bloqueia(Escolha::Cancelar);
    EXPECT_FALSE(r.perguntou);
    EXPECT_TRUE(r.dialogoBloqueio);
    EXPECT_EQ(bloqueadas(), (QList<qint64>{a, b}));
}

// Each choice of the impact dialog, over a selection of one shipped, one invoiced and two free labels.
TEST_P(ImpactoBloqueioTest, EveryChoiceWritesWhatItSays)
{
    // Each case pairs a choice with whether the block dialog comes and which labels get blocked.
    const struct
    {
        Escolha escolha;
        bool dialogoBloqueio;
        bool somenteDemais; // only the free labels blocked; otherwise all, or none when no dialog
    } casos[] = {{Escolha::BloquearTodas, true, false},
                 {Escolha::BloquearDemais, true, true},
                 {Escolha::Cancelar, false, false}};
    pedido(100, 1);
    pedido(200, 2);
    nota(90, 5001, 200, 2);
    const qint64 exp = expedida(QStringLiteral("CX-EXP"), 100);
    const qint64 fat = expedida(QStringLiteral("CX-FAT"), 200);
    const qint64 a = livre(QStringLiteral("CX-A"));
    const qint64 b = livre(QStringLiteral("CX-B"));
    abreTela();
    // Every case starts from the same unblocked data: blocks, history and flags are wiped and the
    // grid is searched again.
    for (const auto& caso : casos) {
        SCOPED_TRACE(int(caso.escolha));
        plant->sql(QStringLiteral("DELETE FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA"));
        plant->sql(QStringLiteral("DELETE FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"));
        plant->sql(QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 0"));
        t->B_Localizar->click();
        ASSERT_TRUE(aguardaPesquisa(t.get()));
        // Ticked in mixed order; the impact dialog still lists them by number.
        marca({QStringLiteral("CX-EXP"), QStringLiteral("CX-A"), QStringLiteral("CX-FAT"),
               QStringLiteral("CX-B")});
        const QStringList antes = estado();
        // Kept so that Cancelar can be shown to leave the ticks as they were.
        const int marcadas = t->ContaSelecionados();
        // Only this case's messages are checked below.
        dialogs->record.clear();

        const Bloqueio r = bloqueia(caso.escolha);
        EXPECT_TRUE(r.perguntou);
        EXPECT_EQ(r.mostradas,
                  (QStringList{QStringLiteral("CX-EXP|Expedida"), QStringLiteral("CX-FAT|Faturada")}));
        EXPECT_EQ(r.dialogoBloqueio, caso.dialogoBloqueio);
        // Cancelar: no block dialog, no writes.
        if (!caso.dialogoBloqueio) {
            // Nothing written, and the selection as it was.
            EXPECT_EQ(estado(), antes);
            EXPECT_EQ(t->ContaSelecionados(), marcadas);
            // Only the opening confirmation was shown, with no warning after it.
            EXPECT_EQ(dialogs->record, QStringList{QStringLiteral("confirm: Confirma o Bloqueio dos Produtos "
                                                                  "selecionados?")});
            continue;
        }
        // BloquearDemais blocks only the two free labels. BloquearTodas blocks all four, which
        // read in id order exp, fat, a, b.
        EXPECT_EQ(bloqueadas(), caso.somenteDemais ? (QList<qint64>{a, b}) : (QList<qint64>{exp, fat, a, b}));
        // The status area says what was written, and what was left out.
        EXPECT_EQ(t->lblStatus->text().endsWith(QStringLiteral(
                      "; 2 etiquetas deixadas de fora: já saíram do estoque ou mudaram de mãos")),
                  caso.somenteDemais)
            << t->lblStatus->text().toStdString();
        // The leading count is 2 when only the free labels are blocked, 4 otherwise.
        EXPECT_TRUE(t->lblStatus->text().startsWith(caso.somenteDemais
                                                        ? QStringLiteral("2 etiquetas bloqueadas")
                                                        : QStringLiteral("4 etiquetas bloqueadas")))
            << t->lblStatus->text().toStdString();
        // One block record, one history row per label blocked.
        EXPECT_EQ(plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"))
                      .toLongLong(),
                  1);
        // History rows match the labels blocked: 2 or 4.
        EXPECT_EQ(plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA"))
                      .toLongLong(),
                  caso.somenteDemais ? 2 : 4);
    }
}

TEST_P(ImpactoBloqueioTest, BlockingOnlyTheOthersWhenNoneRemainSaysSoAndWritesNothing)
{
    // Both ticked labels are impacted, one shipped and one consumed, so BloquearDemais has nothing
    // left to block.
    pedido(100, 1);
    expedida(QStringLiteral("CX-EXP"), 100);
    consumida(QStringLiteral("CX-OP"));
    abreTela();
    marca({QStringLiteral("CX-EXP"), QStringLiteral("CX-OP")});
    const QStringList antes = estado();
    const Bloqueio r = bloqueia(Escolha::BloquearDemais);
    EXPECT_TRUE(r.perguntou);
    EXPECT_FALSE(r.dialogoBloqueio);
    EXPECT_EQ(estado(), antes);
    // Entry 0 is the opening confirmation; the warning is the next entry.
    EXPECT_EQ(
        dialogs->record.value(1),
        QStringLiteral("warning: ATENÇÃO! Todas as etiquetas selecionadas já saíram do estoque ou mudaram "
                       "de mãos: não resta nenhuma etiqueta para bloquear."));
}

// The recall fixture: customer 1 got order 100 (not invoiced yet) and order 101 (invoice 5002); customer
// 2 got order 200 (invoice 5001); one held label was never shipped and one was consumed.
class RecallTest : public ImpactoBloqueioTest
{
protected:
    // Labels by index: 0 CX-1 on order 100 (10.5), 1 CX-2 and 2 CX-3 on order 101 (12.25 and 7.0),
    // 3 CX-4 on order 200 (20.0), 4 CX-5 free (30.0), 5 CX-6 consumed at the default weight. All
    // six are held under one block record with document DOC-R.
    void SetUp() override
    {
        ImpactoBloqueioTest::SetUp();
        if (IsSkipped()) return;
        pedido(100, 1);
        pedido(101, 1);
        pedido(200, 2);
        nota(90, 5001, 200, 2);
        nota(91, 5002, 101, 1);
        ids = {expedida(QStringLiteral("CX-1"), 100, 10.5), expedida(QStringLiteral("CX-2"), 101, 12.25),
               expedida(QStringLiteral("CX-3"), 101, 7.0),  expedida(QStringLiteral("CX-4"), 200, 20.0),
               livre(QStringLiteral("CX-5"), 30.0),         consumida(QStringLiteral("CX-6"))};
        LabelFixture::Bloqueio b;
        b.documento = QStringLiteral("DOC-R");
        registro = fx->bloqueia(ids, b);
    }
    QStringList linhasRecall(const TF_BloqueioProducaoRecall& lista)
    {
        // Customer, order, invoice, then the count and weight of that group's labels.
        return linhas(*lista.Q_Recall, {QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                        QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("NOTA_FISCAL"),
                                        QStringLiteral("QTDE_ETIQUETAS"), QStringLiteral("PESO_ETIQUETAS")});
    }
    QList<qint64> ids;
    qint64 registro = 0;
};

TEST_P(RecallTest, OneRowPerCustomerOrderAndInvoiceWithCountsWeightsAndTotals)
{
    TF_BloqueioProducaoRecall lista;
    lista.AbreRegistro(registro);
    // Orders 100 and 101 of the same customer give separate rows. Order 101 adds CX-2 and CX-3: 2
    // labels, 12.25 + 7.0 = 19.25. CX-5 and CX-6 reached no customer and are absent.
    EXPECT_EQ(linhasRecall(lista), (QStringList{QStringLiteral("1|FRIGORIFICO NORTE|100||1|10,5"),
                                                QStringLiteral("1|FRIGORIFICO NORTE|101|NFE 5002-1|2|19,25"),
                                                QStringLiteral("2|MERCADO SUL|200|NFE 5001-1|1|20")}));
    // 1 + 2 + 1 = 4 labels, and 10.5 + 19.25 + 20 = 49.75. The footer shows the weight with three
    // decimals.
    EXPECT_EQ(lista.TotalEtiquetas(), 4);
    EXPECT_DOUBLE_EQ(lista.TotalPeso(), 49.75);
    EXPECT_EQ(lista.Grid_Recall->footerText(QStringLiteral("PESO_ETIQUETAS")), QStringLiteral("49,750"));
    EXPECT_EQ(lista.V_Origem, QStringLiteral("Bloqueio %1 - documento DOC-R").arg(registro));

    // A label released since was still held: it stays on the list.
    fx->desbloqueia(ids[3], registro, kDia.addDays(2));
    // Reopening the record after CX-4 was released still counts it, so the count stays at 4.
    lista.AbreRegistro(registro);
    EXPECT_EQ(lista.TotalEtiquetas(), 4);

    // Of a selection: only its labels.
    lista.AbreEtiquetas({ids[1], ids[3], ids[4]});
    EXPECT_EQ(linhasRecall(lista), (QStringList{QStringLiteral("1|FRIGORIFICO NORTE|101|NFE 5002-1|1|12,25"),
                                                QStringLiteral("2|MERCADO SUL|200|NFE 5001-1|1|20")}));
    EXPECT_EQ(lista.V_Origem, QStringLiteral("3 etiquetas selecionadas"));

    // No label reached a customer: an empty list says so, and has nothing to export.
    lista.AbreEtiquetas({ids[4], ids[5]});
    // Free and consumed labels only: no row at all.
    EXPECT_TRUE(lista.Q_Recall->isEmpty());
    EXPECT_FALSE(lista.B_ExportaPdf->isEnabled());
}

TEST_P(RecallTest, ThePrintedListReadsBackWithItsRowsAndTotals)
{
    TF_BloqueioProducaoRecall lista;
    // Same six-label record as above.
    lista.AbreRegistro(registro);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("recall.pdf"));
    lista.ExportaPdf(pdf);
    // The whole list fits on a single page.
    ASSERT_EQ(pdfPageCount(pdf), 1);
    QString texto = pdfPages(pdf).value(0);
    // Runs of spaces and tabs become one space, so each row can be matched as a single line of
    // text.
    texto.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
    // The expedition column is the loading date kDia. Order 100 has no invoice, so its date
    // follows the order number directly.
    for (const QString& esperado :
         {QStringLiteral("Lista de Recall"),
          QStringLiteral("Origem: Bloqueio %1 - documento DOC-R").arg(registro),
          QStringLiteral("Cliente Razão Social Pedido Nota Fiscal Expedição Etiquetas Peso"),
          QStringLiteral("1 FRIGORIFICO NORTE 100 12/03/2024 1 10,500"),
          QStringLiteral("1 FRIGORIFICO NORTE 101 NFE 5002-1 12/03/2024 2 19,250"),
          QStringLiteral("2 MERCADO SUL 200 NFE 5001-1 12/03/2024 1 20,000"),
          QStringLiteral("Total 4 49,750")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
}

TEST_P(RecallTest, TheSpreadsheetHoldsTheRowsAndTheTotals)
{
    TF_BloqueioProducaoRecall lista;
    lista.AbreRegistro(registro);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("recall.xlsx"));
    // The scripted save dialog answers with this path, so the button writes the file there without
    // asking.
    dialogs->saveAnswers = {arquivo};
    lista.B_ExportaExcel->click();
    // Read back by the system's Python: every row of the first sheet, and its name.
    QProcess leitor;
    // openpyxl prints the sheet's title, then each row with its cells joined by '|' and empty
    // cells as nothing.
    leitor.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                 "print(ws.title)\n"
                                 "for r in ws.iter_rows(values_only=True):\n"
                                 "    print('|'.join('' if v is None else str(v) for v in r))\n"),
                  arquivo});
    // Up to two minutes for the interpreter to start and read the file.
    ASSERT_TRUE(leitor.waitForFinished(120000));
    // On a non-zero exit, such as a missing openpyxl module, the interpreter's error text is
    // shown.
    ASSERT_EQ(leitor.exitCode(), 0) << leitor.readAllStandardError().toStdString();
    // The spreadsheet keeps raw values: ISO date-times and numbers with a dot. The totals row
    // leaves its first cell empty and puts "Total" in the second column.
    EXPECT_EQ(QString::fromUtf8(leitor.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("Lista de Recall"),
                           QStringLiteral("Cliente|Razão Social|Pedido|Nota Fiscal|Expedição|Etiquetas|Peso"),
                           QStringLiteral("1|FRIGORIFICO NORTE|100||2024-03-12 08:00:00|1|10.5"),
                           QStringLiteral("1|FRIGORIFICO NORTE|101|NFE 5002-1|2024-03-12 08:00:00|2|19.25"),
                           QStringLiteral("2|MERCADO SUL|200|NFE 5001-1|2024-03-12 08:00:00|1|20"),
                           QStringLiteral("|Total||||4|49.75")}));
}

TEST_P(RecallTest, LabelsOfACompanyTheUserMayNotWorkWithAreLeftOut)
{
    // A second company with location 20, with the user's rights cut to company 1 as in the first
    // test.
    fx->empresa(2);
    fx->almoxarifado(20, 2);
    plant->sql(QStringLiteral("DELETE FROM KELDA.USUARIO_EMPRESA WHERE CODIGO_EMPRESA <> 1"));
    // Shipped on the same order 200 as CX-4, but from location 20 and weighing 99.
    const qint64 outra = expedida(QStringLiteral("CX-OUTRA"), 200, 99.0, 20);
    TF_BloqueioProducaoRecall lista;
    lista.AbreEtiquetas({ids[3], outra});
    // Only CX-4's row remains: 1 label, 20. The 99 is not added in.
    EXPECT_EQ(linhasRecall(lista), QStringList{QStringLiteral("2|MERCADO SUL|200|NFE 5001-1|1|20")});
}

// On PostgreSQL the operators' role reads every source of both lists (the tests' own login is the server's
// superuser, which would hide a missing right).
TEST_P(RecallTest, TheOperatorsRoleReadsEverySourceOfBothLists)
{
    // The check needs database roles, so other backends skip it.
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "roles are PostgreSQL's";
    // The login is unique per process. The company row stores it in upper case.
    const QString login = QStringLiteral("qc_impacto_%1").arg(QCoreApplication::applicationPid());
    plant->sql(QStringLiteral("INSERT INTO KELDA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?, 1)"),
               {login.toUpper()});
    const std::unique_ptr<platform::Session> op = plant->connectAs(login, TestPlant::Papel::Operador);
    // Runs the joined statement through LeComListaChaves on the operator's own session, for
    // company 1 with the six fixture ids as the key list, and returns the row count.
    auto le = [&](const QStringList& sql) {
        return LeComListaChaves(*op, 1, ids, [&] { return op->execute(sql.join(QLatin1Char('\n')), {}); })
            .rowCount();
    };
    // CX-1 on an order, CX-2 to CX-4 invoiced, CX-6 consumed; three customer, order and invoice rows.
    EXPECT_EQ(le(ImpactoBloqueioSQL()), 5);
    // One row for each of the three customer, order and invoice groups.
    EXPECT_EQ(le(ListaRecallSQL(false)), 3);
}

// The dialog as the operator answers it: each button, Esc and closing the window.
TEST_P(RecallTest, TheImpactDialogsButtonsGiveTheirChoice)
{
    const struct
    {
        const char* como;
        Escolha escolha;
    } casos[] = {{"B_BloquearTodas", Escolha::BloquearTodas},
                 {"B_BloquearDemais", Escolha::BloquearDemais},
                 {"B_Cancelar", Escolha::Cancelar},
                 {"Esc", Escolha::Cancelar},
                 {"close", Escolha::Cancelar}};
    // A fresh dialog per case, each over CX-1 (shipped) and CX-5 (free).
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.como);
        TF_BloqueioProducaoImpacto dialogo;
        ASSERT_TRUE(dialogo.Abre({ids[0], ids[4]}));
        // Enabled because at least one label reached a customer.
        EXPECT_TRUE(dialogo.B_ListaRecall->isEnabled());
        // The list and the two labels it counts.
        EXPECT_EQ(dialogo.Impactadas(), QList<qint64>{ids[0]});
        // The count and weight cover only the impacted label: 1 of 2, with CX-1's 10.5 kg.
        EXPECT_TRUE(dialogo.lblAviso->text().startsWith(
            QStringLiteral("ATENÇÃO! 1 das 2 etiquetas selecionadas já saiu do estoque ou mudou de mãos "
                           "(10,500 kg).")));
        bool respondeu = false;
        // Runs once Pergunta's modal loop is running. `respondeu` proves the dialog was on screen
        // when the answer was given.
        QTimer::singleShot(0, &dialogo, [&] {
            respondeu = dialogo.isVisible();
            const QString como = QString::fromLatin1(caso.como);
            // Esc and closing the window both give the same answer as B_Cancelar.
            if (como == QStringLiteral("Esc"))
                QTest::keyClick(&dialogo, Qt::Key_Escape);
            else if (como == QStringLiteral("close"))
                dialogo.close();
            else
                dialogo.findChild<QPushButton*>(como)->click();
        });
        QTimer::singleShot(10000, &dialogo, [&] { dialogo.done(99); }); // never hang
        // Blocks until one of the answers above ends the dialog.
        EXPECT_EQ(dialogo.Pergunta(), caso.escolha);
        EXPECT_TRUE(respondeu);
    }
    // Only a consumed label: no customer to call, no recall list offered.
    TF_BloqueioProducaoImpacto consumida;
    // CX-6 is impacted only through a production order.
    ASSERT_TRUE(consumida.Abre({ids[5]}));
    EXPECT_FALSE(consumida.B_ListaRecall->isEnabled());
}

TEST_P(RecallTest, TheImpactDialogOpensTheRecallListOfTheSelection)
{
    TF_BloqueioProducaoImpacto dialogo;
    // CX-1 and CX-4 reached customers, while CX-5 did not.
    ASSERT_TRUE(dialogo.Abre({ids[0], ids[3], ids[4]}));
    QStringList vistas;
    // The hook gets the recall list when it is shown, so its rows can be read without anyone
    // closing it.
    TF_BloqueioProducaoRecall::AoMostrar = [&](TF_BloqueioProducaoRecall& lista) {
        vistas = linhasRecall(lista);
    };
    dialogo.B_ListaRecall->click();
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("1|FRIGORIFICO NORTE|100||1|10,5"),
                                   QStringLiteral("2|MERCADO SUL|200|NFE 5001-1|1|20")}));
}

// The demo plant as ./scripts/run makes it: its last evening has boxes on a truck being loaded (one
// company's order invoiced), still reading in stock, that a hold over the active labels meets.
class DemoImpactoTest : public DataBaseTest
{
protected:
    void SetUp() override
    {
        // The data comes from the demo generator run on the admin connection. The locale is
        // Brazilian Portuguese so that numbers and dates format as the screens show them.
        DataBaseTest::SetUp();
        if (IsSkipped()) return;
        plantdb::generateDemoPlant(plant->admin(), plantdb::DemoOptions{});
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The session works as company 1, the company the screen is searched with.
        session->execute(QStringLiteral("SELECT set_empresa(1) FROM DUAL"), {});
        dialogs = std::make_unique<ScriptedDialogs>();
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    }
    void TearDown() override
    {
        // Undone in reverse order: hooks first, then the screen, then the global search form, then
        // dialogs and locale.
        TF_BloqueioProducaoImpacto::Resposta = nullptr;
        TF_BloqueioProducaoRecall::AoMostrar = nullptr;
        t.reset();
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        dialogs.reset();
        QLocale::setDefault(QLocale::c());
        DataBaseTest::TearDown();
    }
    // With QC_SCREENSHOTS set, the picture of a window goes to that folder, for a look at it.
    static void foto(QWidget& janela, const QString& nome)
    {
        const QString pasta = qEnvironmentVariable("QC_TEST_SCREENSHOTS");
        if (pasta.isEmpty()) return;
        // Shown and given one pass of events before grabbing, so the picture holds the window as
        // drawn.
        janela.show();
        QApplication::processEvents();
        janela.grab().save(QDir(pasta).filePath(nome));
    }
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TF_BloqueioProducao> t;
};

TEST_P(DemoImpactoTest, TheLastDaysStockOfTheDemoPlantMeetsTheWarning)
{
    t = std::make_unique<TF_BloqueioProducao>();
    t->resize(1280, 800);
    t->show();
    t->edtEmpresa->setValue(1);
    // Location 11 and label situation index 0, as opposed to 10 and 1 in the plant tests above.
    t->edtAlmoxarifado->setValue(11);
    t->RdG_Situacao->setItemIndex(0);
    t->RdG_SituacaoEtiquetas->setItemIndex(0);
    t->B_Localizar->click();
    ASSERT_TRUE(aguardaPesquisa(t.get()));
    t->b_SelecionarTodos->click();
    // More than ten labels are ticked, so the hold covers the last day's stock.
    ASSERT_GT(t->ContaSelecionados(), 10);
    // Counted before the block, so that Cancelar can be shown to add no history.
    const qint64 historicos =
        plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA"))
            .toLongLong();

    QStringList ocorrencias;
    QStringList recall;
    // Records every occurrence, then opens the recall list from the dialog. The dialog is hidden
    // before Cancelar is returned.
    TF_BloqueioProducaoImpacto::Resposta = [&](TF_BloqueioProducaoImpacto& d) {
        for (int r = 0; r < d.Q_Impacto->recordCount(); ++r)
            ocorrencias
                << d.Q_Impacto->value(r, d.Q_Impacto->fieldIndex(QStringLiteral("OCORRENCIA"))).toString();
        foto(d, QStringLiteral("impacto.png"));
        // Set inside the impact hook, so it only fires for the list that dialog opens.
        TF_BloqueioProducaoRecall::AoMostrar = [&](TF_BloqueioProducaoRecall& lista) {
            for (int r = 0; r < lista.Q_Recall->recordCount(); ++r)
                recall << lista.Q_Recall->value(r, lista.Q_Recall->fieldIndex(QStringLiteral("RAZAO_SOCIAL")))
                              .toString();
            foto(lista, QStringLiteral("recall.png"));
            const QString pasta = qEnvironmentVariable("QC_TEST_SCREENSHOTS");
            // The PDF is written only when the variable names a folder.
            if (!pasta.isEmpty()) lista.ExportaPdf(QDir(pasta).filePath(QStringLiteral("recall.pdf")));
        };
        d.B_ListaRecall->click();
        d.hide();
        return Escolha::Cancelar;
    };
    dialogs->confirmAnswers = {true};
    t->B_Bloquear->click();
    // The first company's truck: its order already invoiced.
    EXPECT_EQ(ocorrencias, QStringList(4, QStringLiteral("Faturada")));
    EXPECT_EQ(recall.size(), 1);
    // Cancelar writes no history rows.
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA"))
                  .toLongLong(),
              historicos);
}

// Each fixture runs once per backend.
INSTANTIATE_ON_BOTH_BACKENDS(ImpactoBloqueioTest);
INSTANTIATE_ON_BOTH_BACKENDS(DemoImpactoTest);
INSTANTIATE_ON_BOTH_BACKENDS(RecallTest);

} // namespace

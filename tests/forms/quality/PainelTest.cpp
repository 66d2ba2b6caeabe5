// The open-holds panel of the quality-control screen ("Painel"): its statement against hand-counted plants
// (the age bands' edges to the second, which labels a record still holds), and the tab as the operator
// uses it: figures, chart, the group's documents, the export, and when it reads.

#include <tests/support/AguardaPesquisa.h>
#include <tests/support/TelaQualidadeTest.h>

#include <data/AliasBanco.h>
#include <data/U_Rotinas.h>
#include <data/quality/ConsultaPainel.h>
#include <forms/quality/U_BloqueioProducaoDetalhe.h>
#include <platform/db/Query.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

constexpr qint64 kDia = 86400;

// The server's time the statement tests count from.
const QDateTime kAgora(QDate(2024, 5, 20), QTime(12, 0, 0));

class PainelTest : public TelaQualidadeTest
{
protected:
    void SetUp() override
    {
        TelaQualidadeTest::SetUp();
        if (IsSkipped()) return;
        fx->ativaBloqueioDevolucao(1, 1);
        setor11 = fx->setor(11, QStringLiteral("EXPEDICAO"));
        setor12 = fx->setor(12, QStringLiteral("QUALIDADE"));
        motivo21 = fx->motivo(21, QStringLiteral("TEMPERATURA"));
        motivo22 = fx->motivo(22, QStringLiteral("EMBALAGEM"));
    }

    // A record of `setor` and `motivo` made at `data`, of new labels of the given weights.
    qint64 bloco(const QList<double>& pesos, const QDateTime& data, qint64 setor, qint64 motivo,
                 const QVariant& boletim = {}, const QString& documento = {})
    {
        QList<qint64> lotes;
        for (double p : pesos)
            lotes << fx->etiqueta({.peso = p});
        ultimos = lotes;
        return fx->bloqueia(
            lotes, {.data = data,
                    .documento = documento.isEmpty() ? QStringLiteral("DOC-%1").arg(++documentos) : documento,
                    .boletim = boletim,
                    .setor = setor,
                    .motivo = motivo});
    }
    void fechaRegistro(qint64 registro, const QVariant& setor = {}, const QVariant& motivo = {})
    {
        plant->sql(QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET DATA_DESBLOQUEIO = ?, "
                                  "USUARIO_DESBLOQUEIO = 'QUALIDADE', "
                                  "ID_SETOR_INDUSTRIA = COALESCE(?, ID_SETOR_INDUSTRIA), "
                                  "ID_MOTIVO_BLOQUEIO = COALESCE(?, ID_MOTIVO_BLOQUEIO) "
                                  "WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                   {kAgora.addSecs(-60), setor, motivo, registro});
    }

    // The panel's rows as "kind|sector|motive|records|labels|weight|labels and weight of bands 1 to 4".
    static QStringList linhas(const platform::Query& q)
    {
        QStringList l;
        auto v = [&](int r, const QString& campo) { return celula(q.value(r, q.fieldIndex(campo))); };
        auto peso = [&](int r, const QString& campo) {
            return QString::number(q.value(r, q.fieldIndex(campo)).toDouble(), 'f', 3);
        };
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList c{
                v(r, QStringLiteral("DESCRICAO_TIPO")),         v(r, QStringLiteral("CODIGO_SETOR")),
                v(r, QStringLiteral("CODIGO_MOTIVO_BLOQUEIO")), v(r, QStringLiteral("QTDE_BLOQUEIOS")),
                v(r, QStringLiteral("QTDE_ETIQUETAS")),         peso(r, QStringLiteral("PESO_ETIQUETAS"))};
            for (int f = 1; f <= FaixaIdade::Quantidade; ++f)
                c << v(r, QStringLiteral("QTDE_FAIXA_%1").arg(f))
                  << peso(r, QStringLiteral("PESO_FAIXA_%1").arg(f));
            l << c.join(QLatin1Char('|'));
        }
        return l;
    }

    // The statement alone, counted from `agora`.
    QStringList painel(const QDateTime& agora, CodigoEmpresa empresa = 1)
    {
        platform::Query q(nullptr, AliasBanco);
        PreparaConsultaPainel(q, {empresa, agora});
        q.open();
        const QStringList l = linhas(q);
        if (q.recordCount() > 0)
            oldest = q.value(0, q.fieldIndex(QStringLiteral("DATA_MAIS_ANTIGA"))).toDateTime();
        return l;
    }

    // The screen on the panel, company 1, with what it read.
    TF_BloqueioProducao& abrePainel()
    {
        mostraTela();
        t->edtEmpresa->setValue(1);
        t->edtEmpresaExit();
        dialogs->record.clear();
        t->PgC_ControleQualidade->setCurrentWidget(t->TbS_Painel);
        EXPECT_TRUE(aguardaPesquisa(t.get()));
        return *t;
    }

    // The chart's bars: each sector's set with its weights over the four bands.
    QStringList barras() const
    {
        QStringList l;
        const QList<QAbstractSeries*> series = t->Chv_Painel->chart()->series();
        for (QAbstractSeries* s : series) {
            auto* barras = qobject_cast<QBarSeries*>(s);
            if (!barras) {
                l << QStringLiteral("not a bar series");
                continue;
            }
            for (QBarSet* b : barras->barSets()) {
                QStringList v;
                for (int i = 0; i < b->count(); ++i)
                    v << QString::number(b->at(i), 'f', 3);
                l << b->label() + QStringLiteral(": ") + v.join(QLatin1Char(' '));
            }
        }
        return l;
    }

    int linhaDoGrupo(const QString& tipo, int setor, int motivo) const
    {
        const platform::Query& q = *t->Qr_Painel;
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.value(r, q.fieldIndex(QStringLiteral("DESCRICAO_TIPO"))).toString() == tipo &&
                q.value(r, q.fieldIndex(QStringLiteral("CODIGO_SETOR"))).toInt() == setor &&
                q.value(r, q.fieldIndex(QStringLiteral("CODIGO_MOTIVO_BLOQUEIO"))).toInt() == motivo)
                return r;
        ADD_FAILURE() << "no group " << tipo.toStdString() << " " << setor << "/" << motivo;
        return -1;
    }

    static QStringList coluna(const platform::Query& q, const char* campo)
    {
        QStringList l;
        for (int r = 0; q.active() && r < q.recordCount(); ++r)
            l << q.value(r, q.fieldIndex(QString::fromLatin1(campo))).toString();
        l.sort();
        return l;
    }

    qint64 setor11 = 0, setor12 = 0, motivo21 = 0, motivo22 = 0;
    QList<qint64> ultimos;
    int documentos = 0;
    QDateTime oldest;
};

// The first sheet's name of an exported file, read back by the system's Python.
QString nomePlanilha(const QString& arquivo)
{
    QProcess p;
    p.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).sheetnames[0])\n"),
         arquivo});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

// ----- the statement --------------------------------------------------------------------------------

// A block exactly on an edge belongs to the younger band; one second more moves it on. Each record holds
// one label of its own weight (powers of two), so that each band's sum tells which labels it holds.
TEST_P(PainelTest, AgeBandsSplitAtTheirEdgesToTheSecond)
{
    struct Caso
    {
        qint64 segundos; // the block's time, from kAgora
        int faixa;
    };
    const Caso casos[] = {
        {+3600, 1},         // a clock set back: ahead of the server, still the youngest
        {0, 1},             // made now
        {-kDia, 1},         // exactly 1 day
        {-kDia - 1, 2},     // just over
        {-3 * kDia, 2},     // exactly 3 days
        {-3 * kDia - 1, 3}, // just over
        {-7 * kDia, 3},     // exactly 7 days
        {-7 * kDia - 1, 4}, // just over
        {-40 * kDia, 4},    // long ago
    };
    int etiquetas[5] = {};
    double pesos[5] = {};
    double peso = 1;
    for (const Caso& c : casos) {
        bloco({peso}, kAgora.addSecs(c.segundos), setor11, motivo21);
        ++etiquetas[c.faixa];
        pesos[c.faixa] += peso;
        peso *= 2;
    }
    QString esperado = QStringLiteral("Produção|11|21|9|9|511.000");
    for (int f = 1; f <= 4; ++f)
        esperado += QStringLiteral("|%1|%2").arg(etiquetas[f]).arg(pesos[f], 0, 'f', 3);
    EXPECT_EQ(esperado, QStringLiteral("Produção|11|21|9|9|511.000|3|7.000|2|24.000|2|96.000|2|384.000"))
        << "the hand count";
    EXPECT_EQ(painel(kAgora), QStringList{esperado});
    EXPECT_EQ(oldest, kAgora.addSecs(-40 * kDia));
    // A minute later every edge has moved by a minute: the exact ones go to the older band.
    EXPECT_EQ(painel(kAgora.addSecs(60)),
              QStringList{QStringLiteral("Produção|11|21|9|9|511.000|2|3.000|2|12.000|2|48.000|3|448.000")});
}

// Only labels still held count, each once, under the sector and motive of the block row that holds it,
// grouped by kind (production, return), sector and motive.
TEST_P(PainelTest, OnlyLabelsARecordStillHoldsCount)
{
    fx->empresa(2);
    // Two days old: two live labels; a cancelled one and one whose flag is null count for nothing.
    bloco({10, 20, 40, 50}, kAgora.addSecs(-2 * kDia), setor11, motivo21);
    plant->sql(QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET CANCELADO = 1 WHERE ID_LOTE_ENTRADA = ?"),
               {ultimos[2]});
    plant->sql(QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = NULL WHERE ID_LOTE_ENTRADA = ?"),
               {ultimos[3]});
    // Released and closed: nothing.
    const qint64 r2 = bloco({80}, kAgora.addSecs(-kDia / 2), setor11, motivo21);
    fx->desbloqueia(ultimos[0], r2, kAgora.addSecs(-3600));
    fechaRegistro(r2);
    // Ten days old; its second label blocked again since under another record, half a day old.
    bloco({100, 200}, kAgora.addSecs(-10 * kDia), setor12, motivo22);
    const qint64 f = ultimos[1];
    fx->bloqueia({f}, {.data = kAgora.addSecs(-kDia / 2),
                       .documento = QStringLiteral("DOC-R4"),
                       .setor = setor11,
                       .motivo = motivo22});
    // A return released in part and analysed: its record carries the release's sector and motive now, the
    // two labels it still holds count under the blocking ones.
    fx->boletim(800);
    const qint64 r5 = bloco({1000, 2000, 4000}, kAgora.addSecs(-5 * kDia), setor12, motivo21, 800);
    fx->desbloqueia(ultimos[2], r5, kAgora.addSecs(-kDia));
    const qint64 setorLiberacao = fx->setor(13, QStringLiteral("LIBERACAO"));
    const qint64 motivoLiberacao = fx->motivo(23, QStringLiteral("LIBERADO"), QStringLiteral("D"));
    fechaRegistro(r5, setorLiberacao, motivoLiberacao);
    // Another company's record.
    fx->bloqueia({fx->etiqueta({.peso = 8000})}, {.data = kAgora.addSecs(-kDia),
                                                  .documento = QStringLiteral("DOC-E2"),
                                                  .setor = setor11,
                                                  .motivo = motivo21,
                                                  .empresa = 2});

    EXPECT_EQ(painel(kAgora),
              (QStringList{
                  QStringLiteral("Produção|11|21|1|2|30.000|0|0.000|2|30.000|0|0.000|0|0.000"),
                  QStringLiteral("Produção|11|22|1|1|200.000|1|200.000|0|0.000|0|0.000|0|0.000"),
                  QStringLiteral("Produção|12|22|1|1|100.000|0|0.000|0|0.000|0|0.000|1|100.000"),
                  QStringLiteral("Devolução|12|21|1|2|3000.000|0|0.000|0|0.000|2|3000.000|0|0.000"),
              }));
    EXPECT_EQ(painel(kAgora, 2),
              QStringList{QStringLiteral("Produção|11|21|1|1|8000.000|1|8000.000|0|0.000|0|0.000|0|0.000")});
    EXPECT_TRUE(painel(kAgora, 3).isEmpty());
}

// ----- the tab ------------------------------------------------------------------------------------

// What the operator sees: the groups, the totals above them, the chart's bars by sector over the bands;
// a double click on a group lists its documents, a return group the returns; the export names its sheet
// after the tab.
TEST_P(PainelTest, TabShowsTheGroupsChartsThemAndLeadsToTheirDocuments)
{
    const QDateTime agora = DataHoraServidor();
    // Margins of hours around each edge: the screen reads the clock itself, a moment later.
    bloco({10.5}, agora.addSecs(-2 * 3600), setor11, motivo21, {}, QStringLiteral("RNC-1"));
    bloco({20, 30}, agora.addSecs(-2 * kDia), setor11, motivo21, {}, QStringLiteral("RNC-2"));
    bloco({5}, agora.addSecs(-5 * kDia), setor12, motivo22, {}, QStringLiteral("RNC-3"));
    bloco({7}, agora.addSecs(-10 * kDia), setor11, motivo22, {}, QStringLiteral("RNC-4"));
    fx->boletim(800);
    bloco({100}, agora.addSecs(-10 * kDia), setor12, motivo21, 800, QStringLiteral("DEV-800"));

    TF_BloqueioProducao& s = abrePainel();
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(s.Qr_Painel->active());
    EXPECT_EQ(linhas(*s.Qr_Painel),
              (QStringList{
                  QStringLiteral("Produção|11|21|2|3|60.500|1|10.500|2|50.000|0|0.000|0|0.000"),
                  QStringLiteral("Produção|11|22|1|1|7.000|0|0.000|0|0.000|0|0.000|1|7.000"),
                  QStringLiteral("Produção|12|22|1|1|5.000|0|0.000|0|0.000|1|5.000|0|0.000"),
                  QStringLiteral("Devolução|12|21|1|1|100.000|0|0.000|0|0.000|0|0.000|1|100.000"),
              }));
    EXPECT_EQ(s.Grid_Painel->visibleRowCount(), 4);
    EXPECT_EQ(s.Lbl_ResumoPainel->text(),
              QStringLiteral("Bloqueios em aberto: 5   Etiquetas: 6   Peso: 172,500 kg"));
    EXPECT_TRUE(s.Lbl_PosicaoPainel->text().startsWith(QStringLiteral("Posição em ")));
    EXPECT_EQ(barras(), (QStringList{QStringLiteral("11 - EXPEDICAO: 10.500 50.000 0.000 7.000"),
                                     QStringLiteral("12 - QUALIDADE: 0.000 0.000 5.000 100.000")}));
    EXPECT_TRUE(s.Spb_DocumentosPainel->isEnabled());

    // The export: every group, on a sheet named after the tab.
    QTemporaryDir pasta;
    dialogs->saveAnswers = {pasta.filePath(QStringLiteral("painel.xlsx"))};
    s.Spb_ExportaPainel->click();
    EXPECT_EQ(nomePlanilha(pasta.filePath(QStringLiteral("painel.xlsx"))), QStringLiteral("Painel"));

    // A double click on the group 11/21: its two documents, the tab's other filters off.
    s.CkB_Documentos->click();
    s.Edt_Documento->setText(QStringLiteral("RNC-3"));
    const int grupo = linhaDoGrupo(QStringLiteral("Produção"), 11, 21);
    ASSERT_GE(grupo, 0);
    s.Grid_Painel->view()->scrollToTop();
    QAbstractItemView* v = s.Grid_Painel->view();
    const QRect celula = v->visualRect(v->model()->index(grupo, 1));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, celula.center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, celula.center());
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_EQ(s.PgC_ControleQualidade->currentWidget(), s.TbS_DocumentosBloqueados);
    EXPECT_EQ(s.edtSetorResponsavel->value(), 11);
    EXPECT_EQ(s.edtMotivoBloqueio->value(), 21);
    EXPECT_EQ(s.Lbl_SetorResponsavel->text(), QStringLiteral("EXPEDICAO"));
    EXPECT_FALSE(s.CkB_Documentos->isChecked());
    EXPECT_EQ(coluna(*s.Qr_Bloqueio_Lote_Entrada, "NUMERO_DOCUMENTO"),
              (QStringList{QStringLiteral("RNC-1"), QStringLiteral("RNC-2")}));

    // Back on the panel (read again), the return group leads to the returns, every situation.
    s.PgC_ControleQualidade->setCurrentWidget(s.TbS_Painel);
    EXPECT_TRUE(aguardaPesquisa(&s));
    ASSERT_TRUE(s.Qr_Painel->active());
    s.Qr_Painel->moveTo(linhaDoGrupo(QStringLiteral("Devolução"), 12, 21));
    s.Spb_DocumentosPainel->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_EQ(s.PgC_ControleQualidade->currentWidget(), s.TbS_Devolucoes);
    EXPECT_EQ(s.RdG_SituacaoDevolucao->itemIndex(), 2);
    EXPECT_EQ(coluna(*s.Qr_Bloqueio_Devolucao, "NUMERO_DOCUMENTO"), QStringList{QStringLiteral("DEV-800")});
    EXPECT_TRUE(dialogs->record.filter(QStringLiteral("warning")).isEmpty())
        << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

// It reads when shown and on "Localizar" there; a company change closes it and its chart; without a
// company it says so; a write closes it, and it shows the write when shown again.
TEST_P(PainelTest, ReadsWhenShownAndOnLocalizarClosesOnCompanyChangeAndAfterAWrite)
{
    const QDateTime agora = DataHoraServidor();
    const qint64 registro = bloco({10}, agora.addSecs(-2 * 3600), setor11, motivo21);
    TF_BloqueioProducao& s = abrePainel();
    ASSERT_EQ(s.Qr_Painel->recordCount(), 1);

    // New holds show on "Localizar", with the other tabs' grids left as they were.
    bloco({5}, agora.addSecs(-2 * 3600), setor12, motivo22);
    s.B_Localizar->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_EQ(s.Qr_Painel->recordCount(), 2);

    // Shown while the documents tab's search reads, it reads once that one has ended.
    s.PgC_ControleQualidade->setCurrentWidget(s.TbS_DocumentosBloqueados);
    EXPECT_TRUE(aguardaPesquisa(&s));
    bloco({3}, agora.addSecs(-2 * 3600), setor12, motivo21);
    s.B_Localizar->click();
    ASSERT_TRUE(s.PesquisaEmAndamento());
    s.PgC_ControleQualidade->setCurrentWidget(s.TbS_Painel);
    EXPECT_EQ(s.Qr_Painel->recordCount(), 2) << "what it read before, until the search ends";
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_TRUE(s.Qr_Bloqueio_Lote_Entrada->active());
    EXPECT_EQ(s.Qr_Painel->recordCount(), 3);

    // A company change closes it.
    s.edtEmpresa->setValue(2);
    EXPECT_FALSE(s.Qr_Painel->active());
    EXPECT_TRUE(s.Chv_Painel->chart()->series().isEmpty());
    EXPECT_FALSE(s.Spb_DocumentosPainel->isEnabled());
    s.edtEmpresa->clear();
    s.B_Localizar->click();
    EXPECT_EQ(dialogs->record, QStringList{QStringLiteral("warning: Atenção! Informe o campo Empresa!")});
    EXPECT_FALSE(s.Qr_Painel->active());

    s.edtEmpresa->setValue(1);
    s.B_Localizar->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_EQ(s.Qr_Painel->recordCount(), 3);

    // The first group's record released from the documents tab through the block dialog: the panel
    // closes with the write, and shown again it reads without it.
    fx->motivo(23, QStringLiteral("LIBERADO"), QStringLiteral("D"));
    s.PgC_ControleQualidade->setCurrentWidget(s.TbS_DocumentosBloqueados);
    EXPECT_TRUE(aguardaPesquisa(&s));
    ASSERT_TRUE(s.Qr_Bloqueio_Lote_Entrada->active());
    const platform::Query& docs = *s.Qr_Bloqueio_Lote_Entrada;
    QAbstractItemModel* m = s.Grid_DocumentosBloqueados->view()->model();
    const QList<int> ordem = s.Grid_DocumentosBloqueados->rowsInViewOrder();
    for (int i = 0; i < ordem.size(); ++i)
        if (docs.value(ordem[i], docs.fieldIndex(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"))).toLongLong() ==
            registro) {
            m->setData(m->index(i, 0), Qt::Checked, Qt::CheckStateRole);
            s.Qr_Bloqueio_Lote_Entrada->moveTo(ordem[i]);
        }
    dialogs->confirmAnswers = {true, true, true};
    bool abriu = false;
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, &s, [&] {
        auto* d = qobject_cast<TF_BloqueioProducaoDetalhe*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        vigia.stop();
        abriu = true;
        QTimer::singleShot(10000, d, [d] { d->done(99); }); // never hang
        d->edtSetorResponsavel->setValue(11);
        d->edtMotivoBloqueio->setValue(23);
        d->Memo_Observacao->setPlainText(QStringLiteral("Análise laboratorial negativa"));
        d->B_Bloquear->click();
        if (d->isVisible()) d->B_Sair->click();
    });
    vigia.start();
    s.B_Desbloquear->click();
    vigia.stop();
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_TRUE(abriu);
    EXPECT_EQ(plant
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE "
                                          "ID_BLOQUEIO_LOTE_ENTRADA = ? AND DATA_DESBLOQUEIO IS NOT NULL"),
                           {registro})
                  .toInt(),
              1)
        << dialogs->record.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(s.Qr_Painel->active());
    s.PgC_ControleQualidade->setCurrentWidget(s.TbS_Painel);
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_EQ(linhas(*s.Qr_Painel),
              (QStringList{QStringLiteral("Produção|12|21|1|1|3.000|1|3.000|0|0.000|0|0.000|0|0.000"),
                           QStringLiteral("Produção|12|22|1|1|5.000|1|5.000|0|0.000|0|0.000|0|0.000")}));
}

TEST_P(PainelTest, PanelScreenshot)
{
    if (GetParam() != Backend::SQLite) GTEST_SKIP() << "one picture is enough";
    const QDateTime agora = DataHoraServidor();
    const qint64 setor13 = fx->setor(13, QStringLiteral("PRODUCAO"));
    const qint64 motivo24 = fx->motivo(24, QStringLiteral("CONTAMINACAO SUSPEITA"));
    bloco({12.5, 13.2, 11.8}, agora.addSecs(-2 * 3600), setor11, motivo21);
    bloco({20, 30, 25, 26}, agora.addSecs(-2 * kDia), setor11, motivo21);
    bloco({5, 6}, agora.addSecs(-5 * kDia), setor12, motivo22);
    bloco({17, 18, 19}, agora.addSecs(-6 * kDia), setor13, motivo24);
    bloco({7}, agora.addSecs(-10 * kDia), setor11, motivo22);
    bloco({40, 41}, agora.addSecs(-20 * 3600), setor13, motivo21);
    fx->boletim(800);
    bloco({100, 90}, agora.addSecs(-10 * kDia), setor12, motivo21, 800, QStringLiteral("DEV-800"));
    TF_BloqueioProducao& s = abrePainel();
    ASSERT_EQ(s.Qr_Painel->recordCount(), 6);
    QCoreApplication::processEvents();
    // Kept where the run keeps its pictures, for whoever looks at the screens.
    QTemporaryDir temporaria;
    const QString fotos = qEnvironmentVariable("QC_TEST_SCREENSHOTS");
    const QDir pasta(fotos.isEmpty() ? temporaria.path() : fotos);
    EXPECT_TRUE(s.grab().save(pasta.filePath(QStringLiteral("painel.png"))));
}

INSTANTIATE_ON_BOTH_BACKENDS(PainelTest);

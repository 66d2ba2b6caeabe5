// Four-eyes release (setting liberacao_quatro_olhos): a hold is released only by another database user
// than the one who made it. Two operators, ANA (the screen's session) and BIA (a second workstation), on
// their own logins on PostgreSQL and under their own user names on SQLite. Every road of a release is
// driven: by label and by record from the screen's toolbar (the block dialog in release mode), a whole
// document from its detail, some labels of a return from its detail, and the block command itself as
// another client would call it. Each time: the user's own hold is refused with the warning before any
// opinion is asked, and nothing is written; another user's hold is released; with the setting off, the
// user's own hold is released as before.

#include <tests/support/AguardaPesquisa.h>
#include <tests/support/TelaQualidadeTest.h>

#include <data/AliasBanco.h>
#include <data/quality/ComandoBloqueio.h>
#include <forms/quality/U_BloqueioProducaoDetalhe.h>
#include <forms/quality/U_BloqueioProducaoDetalheDevolucao.h>
#include <forms/quality/U_BloqueioProducaoDetalheDocumento.h>
#include <platform/core/SilentAbort.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString kParecer = QStringLiteral("Análise laboratorial negativa");

// The setting as the installation gives it, for one test; the environment wins over every file.
class Configuracao
{
public:
    explicit Configuracao(const char* valor) { qputenv("QC_LIBERACAO_QUATRO_OLHOS", valor); }
    ~Configuracao() { qunsetenv("QC_LIBERACAO_QUATRO_OLHOS"); }
    Configuracao(const Configuracao&) = delete;
    Configuracao& operator=(const Configuracao&) = delete;
};

// What became of a dialog a command was to open.
struct Janela
{
    bool abriu = false;
    bool liberacaoHabilitada = false; // the detail's release button, when it opened
    bool parecerEditavel = false;
};

class QuatroOlhosTest : public TelaQualidadeTest
{
protected:
    void SetUp() override
    {
        TelaQualidadeTest::SetUp();
        if (IsSkipped()) return;
        fx->ativaBloqueioDevolucao(1, 1);
        setor = fx->setor(1, QStringLiteral("QUALIDADE"));
        motivoB = fx->motivo(1, QStringLiteral("SUSPEITA"), QStringLiteral("B"));
        motivoD = fx->motivo(2, QStringLiteral("LIBERADO"), QStringLiteral("D"));

        // The screen works on ANA's session; BIA works at another workstation.
        const QString pid = QString::number(QCoreApplication::applicationPid());
        db.reset();
        session = plant->connectAs(QStringLiteral("qc_ana_") + pid, TestPlant::Papel::Operador);
        bia = plant->connectAs(QStringLiteral("qc_bia_") + pid, TestPlant::Papel::Operador);
        ana = usuarioDe(*session);
        nomeBia = usuarioDe(*bia);
        ASSERT_NE(ana.toUpper(), nomeBia.toUpper());
        for (const QString& u : {ana, nomeBia})
            plant->sql(
                QStringLiteral("INSERT INTO KELDA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?, 1)"),
                {u});
        db = std::make_unique<platform::Database>(AliasBanco);
        db->adopt(session.get());
        session->execute(QStringLiteral("SELECT set_empresa(1) FROM DUAL"), {});

        // Each user's holds on every road: a document, a label blocked without document, a return.
        auto bloco = [&](const QStringList& numeros, const QString& documento, const QString& usuario,
                         const QVariant& boletim) {
            QList<qint64> lotes;
            for (const QString& n : numeros)
                lotes << (lote[n] = fx->etiqueta({.numero = n}));
            return fx->bloqueia(lotes, {.documento = documento,
                                        .boletim = boletim,
                                        .setor = setor,
                                        .motivo = motivoB,
                                        .usuario = usuario});
        };
        devolucao(800);
        devolucao(801);
        docAna = bloco({QStringLiteral("A1"), QStringLiteral("A2")}, QStringLiteral("DOC-ANA"), ana, {});
        docBia = bloco({QStringLiteral("B1")}, QStringLiteral("DOC-BIA"), nomeBia, {});
        // Held by the label only: the user of the block row, the record without document.
        bloco({QStringLiteral("LA")}, QString(), ana, {});
        bloco({QStringLiteral("LB")}, QString(), nomeBia, {});
        devAna = bloco({QStringLiteral("DA1"), QStringLiteral("DA2")}, QStringLiteral("DEV-ANA"), ana, 800);
        devBia =
            bloco({QStringLiteral("DB1"), QStringLiteral("DB2")}, QStringLiteral("DEV-BIA"), nomeBia, 801);
    }
    void TearDown() override
    {
        t.reset();
        bia.reset();
        TelaQualidadeTest::TearDown();
    }

    static QString usuarioDe(platform::Session& s)
    {
        return s.execute(QStringLiteral("SELECT usuario() FROM DUAL"), {}).at(0, 0).toString();
    }
    void devolucao(int boletim)
    {
        fx->boletim(boletim);
        plant->sql(
            QStringLiteral("INSERT INTO KELDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, "
                           "DATA_EMISSAO) VALUES (?, 1, 1, ?)"),
            {boletim - 100, QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
        plant->sql(QStringLiteral("UPDATE KELDA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_PEDIDO = ?, "
                                  "GERA_RECEPCAO_FISICA = 1 WHERE ID_BOLETIM_OCORRENCIA_DEV = ?"),
                   {boletim - 100, boletim});
    }

    // ----- the write as any client sends it ------------------------------------------------------
    EntradaBloqueio entrada(OperacaoBloqueio op, const QList<qint64>& chaves, qint64 registro = 0) const
    {
        EntradaBloqueio e;
        e.operacao = op;
        e.empresa = 1;
        e.setor = setor;
        e.motivo = motivoD;
        e.observacao = kParecer;
        e.chaves = chaves;
        e.registro = registro;
        return e;
    }
    // The text of the refusal, or empty when the write went through; `gravadas` the labels it released.
    static QString executa(platform::Session& s, const EntradaBloqueio& e, qint64* gravadas = nullptr)
    {
        try {
            const ResultadoBloqueio r = ComandoBloqueio(s).executa(e);
            if (gravadas) *gravadas = r.gravadas;
            return {};
        } catch (const LiberacaoPropriaRecusada& falha) {
            return falha.message();
        }
    }

    // ----- reading the plant ---------------------------------------------------------------------
    QStringList dump(const QString& sql)
    {
        const platform::ResultSet rs = plant->sql(sql);
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cs;
            for (int c = 0; c < rs.columnCount(); ++c)
                cs << celula(rs.at(r, c));
            out << cs.join(QLatin1Char('|'));
        }
        return out;
    }
    // Every row a release writes.
    QStringList estado()
    {
        return dump(QStringLiteral(
                   "SELECT * FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA ORDER BY ID_BLOQUEIO_LOTE_ENTRADA")) +
               dump(QStringLiteral("SELECT * FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA ORDER BY "
                                   "ID_HIST_BLOQUEIO_LOTE_ENTRADA")) +
               dump(QStringLiteral(
                   "SELECT ID_LOTE_ENTRADA, BLOQUEADO FROM KELDA_PCP.LOTE_ENTRADA ORDER BY ID_LOTE_ENTRADA"));
    }
    int bloqueado(const QString& numero)
    {
        return plant
            ->scalar(QStringLiteral("SELECT BLOQUEADO FROM KELDA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = ?"),
                     {lote.value(numero)})
            .toInt();
    }
    QString liberadoPor(qint64 registro)
    {
        return plant
            ->scalar(QStringLiteral("SELECT USUARIO_DESBLOQUEIO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE "
                                    "ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                     {registro})
            .toString();
    }

    // ----- the screen -----------------------------------------------------------------------------
    TF_BloqueioProducao& abre(QWidget* TF_BloqueioProducao::*aba)
    {
        mostraTela();
        t->edtEmpresa->setValue(1);
        t->edtAlmoxarifado->setValue(10);
        t->RdG_Situacao->setItemIndex(1); // blocked labels
        t->RdG_SituacaoEtiquetas->setItemIndex(1);
        t->PgC_ControleQualidade->setCurrentWidget(t.get()->*aba);
        EXPECT_TRUE(aguardaPesquisa(t.get()));
        t->B_Localizar->click();
        EXPECT_TRUE(aguardaPesquisa(t.get()));
        dialogs->record.clear();
        return *t;
    }
    // Ticks the rows of a grid whose `campo` holds one of `valores`, the cursor on the last one.
    void marca(platform::ResultGrid* grade, const QString& campo, const QVariantList& valores)
    {
        platform::Query& q = *grade->query();
        ASSERT_TRUE(q.active());
        const QList<int> ordem = grade->rowsInViewOrder();
        QAbstractItemModel* m = grade->view()->model();
        for (int i = 0; i < ordem.size(); ++i)
            m->setData(m->index(i, 0), Qt::Unchecked, Qt::CheckStateRole);
        for (const QVariant& v : valores) {
            int achou = -1;
            for (int i = 0; i < ordem.size() && achou < 0; ++i)
                if (q.value(ordem.at(i), q.fieldIndex(campo)).toString() == v.toString()) achou = i;
            ASSERT_GE(achou, 0) << v.toString().toStdString() << " is not listed";
            m->setData(m->index(achou, 0), Qt::Checked, Qt::CheckStateRole);
            q.moveTo(ordem.at(achou));
        }
    }
    // Moves a grid's cursor to the record.
    static void posiciona(platform::Query& q, qint64 registro)
    {
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.value(r, q.fieldIndex(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"))).toLongLong() ==
                registro) {
                q.moveTo(r);
                return;
            }
        ADD_FAILURE() << "record " << registro << " is not listed";
    }

    // Runs a command; once a dialog of kind D shows, `passo` runs in it, and a dialog still open afterwards
    // is left with Sair.
    template <class D>
    Janela naJanela(const std::function<void()>& comando, const std::function<void(D&)>& passo)
    {
        Janela j;
        QTimer vigia;
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, t.get(), [&] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            vigia.stop();
            j.abriu = true;
            QPointer<D> vivo(d);
            QTimer::singleShot(10000, d, [d] { d->done(99); }); // never hang
            passo(*d);
            if (vivo && vivo->isVisible()) vivo->B_Sair->click();
        });
        vigia.start();
        comando();
        vigia.stop();
        EXPECT_TRUE(aguardaPesquisa(t.get()));
        return j;
    }
    // "Desbloquear" on the active tab, answering Yes to its confirmation; in the block dialog the operator
    // types sector, motive and opinion and presses "Desbloquear".
    Janela desbloqueia()
    {
        dialogs->confirmAnswers = {true};
        return naJanela<TF_BloqueioProducaoDetalhe>([this] { t->B_Desbloquear->click(); },
                                                    [](TF_BloqueioProducaoDetalhe& d) {
                                                        d.edtSetorResponsavel->setValue(1);
                                                        d.edtMotivoBloqueio->setValue(2);
                                                        d.Memo_Observacao->setPlainText(kParecer);
                                                        d.B_Bloquear->click();
                                                    });
    }
    // A detail dialog opened from its button; where the release is offered, the operator marks every label
    // (a return), types and releases; where it is not, he presses "Desbloquear" all the same.
    template <class D> Janela detalhe(QToolButton* botao)
    {
        Janela j;
        dialogs->confirmAnswers = {true};
        const Janela aberta =
            naJanela<D>([botao] { botao->click(); },
                        [&](D& d) {
                            j.liberacaoHabilitada = d.B_Desbloqueio->isEnabled();
                            j.parecerEditavel = !d.DBMemo2->isReadOnly();
                            if constexpr (std::is_same_v<D, TF_BloqueioProducaoDetalheDevolucao>)
                                d.SpeedButton7->click();
                            if (j.liberacaoHabilitada) {
                                d.Edt_SetorResponsavel->setValue(1);
                                d.Edt_MotivoBloqueio->setValue(2);
                                d.DBMemo2->setPlainText(kParecer);
                                d.B_Desbloqueio->click();
                            } else {
                                // A shortcut or a stale button: the handler refuses as the dialog did.
                                try {
                                    d.B_DesbloqueioClick();
                                    ADD_FAILURE() << "the release went on";
                                } catch (const platform::SilentAbort&) {
                                }
                            }
                        });
        j.abriu = aberta.abriu;
        return j;
    }
    // The four-eyes warning: `proprios` of the `entregues` holds handed over are ANA's.
    QString aviso(const QString& lista, int proprios = 1, int entregues = 1) const
    {
        const QString inicio = QStringLiteral("warning: ATENÇÃO! Liberação em quatro olhos: ");
        if (proprios == entregues)
            return inicio +
                   (proprios == 1 ? QStringLiteral("o bloqueio foi feito")
                                  : QStringLiteral("os bloqueios foram feitos")) +
                   QStringLiteral(" por você (%1). O desbloqueio deve ser realizado por outro usuário. %2")
                       .arg(ana, lista);
        EXPECT_EQ(proprios, 1);
        return inicio +
               QStringLiteral("dos %1 bloqueios selecionados, 1 foi feito por você (%2) e deve ser "
                              "desbloqueado por outro usuário. Desmarque-o para desbloquear os demais. %3")
                   .arg(QString::number(entregues), ana, lista);
    }

    std::unique_ptr<platform::Session> bia;
    QString ana, nomeBia;
    qint64 setor = 0, motivoB = 0, motivoD = 0;
    qint64 docAna = 0, docBia = 0, devAna = 0, devBia = 0;
    QHash<QString, qint64> lote;
};

// The block command, as any client sends it: ANA's own holds are refused whole on every road, inside the
// write, with nothing written; BIA releases them; ANA releases BIA's.
TEST_P(QuatroOlhosTest, TheWriteRefusesTheUsersOwnHoldsOnEveryRoadAndAnotherUserReleasesThem)
{
    const Configuracao ligada("1");
    const struct
    {
        const char* nome;
        EntradaBloqueio propria; // ANA's own hold (or a selection holding one)
        QString mensagem;        // the refusal's text
    } recusas[] = {
        {"by label", entrada(OperacaoBloqueio::DesbloqueioEtiquetas, {lote[QStringLiteral("LA")]}),
         aviso(QStringLiteral("Etiqueta(s): LA."))},
        {"by label, mixed",
         entrada(OperacaoBloqueio::DesbloqueioEtiquetas,
                 {lote[QStringLiteral("LB")], lote[QStringLiteral("LA")]}),
         aviso(QStringLiteral("Etiqueta(s): LA."), 1, 2)},
        {"records", entrada(OperacaoBloqueio::LiberacaoRegistros, {docAna, devAna}),
         aviso(QStringLiteral("Documento(s): DEV-ANA, DOC-ANA."), 2, 2)},
        {"records, mixed", entrada(OperacaoBloqueio::LiberacaoRegistros, {docBia, docAna}),
         aviso(QStringLiteral("Documento(s): DOC-ANA."), 1, 2)},
        {"document", entrada(OperacaoBloqueio::LiberacaoDocumento, {}, docAna),
         aviso(QStringLiteral("Documento(s): DOC-ANA."))},
        {"return, partly", entrada(OperacaoBloqueio::LiberacaoParcial, {lote[QStringLiteral("DA1")]}, devAna),
         aviso(QStringLiteral("Documento(s): DEV-ANA."))},
    };
    const QStringList antes = estado();
    for (const auto& c : recusas) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(QStringLiteral("warning: ") + executa(*session, c.propria),
                  c.mensagem + QStringLiteral(" Nada foi desbloqueado."));
        EXPECT_EQ(estado(), antes);
    }

    // BIA releases ANA's holds, and ANA BIA's, on every road.
    const struct
    {
        const char* nome;
        platform::Session* quem;
        EntradaBloqueio e;
        qint64 gravadas;
        QStringList liberadas;
    } liberacoes[] = {
        {"BIA by label",
         bia.get(),
         entrada(OperacaoBloqueio::DesbloqueioEtiquetas, {lote[QStringLiteral("LA")]}),
         1,
         {QStringLiteral("LA")}},
        {"ANA by label",
         session.get(),
         entrada(OperacaoBloqueio::DesbloqueioEtiquetas, {lote[QStringLiteral("LB")]}),
         1,
         {QStringLiteral("LB")}},
        {"BIA a document",
         bia.get(),
         entrada(OperacaoBloqueio::LiberacaoDocumento, {}, docAna),
         2,
         {QStringLiteral("A1"), QStringLiteral("A2")}},
        {"ANA records",
         session.get(),
         entrada(OperacaoBloqueio::LiberacaoRegistros, {docBia}),
         1,
         {QStringLiteral("B1")}},
        {"BIA a return, partly",
         bia.get(),
         entrada(OperacaoBloqueio::LiberacaoParcial, {lote[QStringLiteral("DA1")]}, devAna),
         1,
         {QStringLiteral("DA1")}},
        {"ANA a return, partly",
         session.get(),
         entrada(OperacaoBloqueio::LiberacaoParcial, {lote[QStringLiteral("DB2")]}, devBia),
         1,
         {QStringLiteral("DB2")}},
    };
    for (const auto& c : liberacoes) {
        SCOPED_TRACE(c.nome);
        qint64 gravadas = -1;
        EXPECT_EQ(executa(*c.quem, c.e, &gravadas), QString());
        EXPECT_EQ(gravadas, c.gravadas);
        for (const QString& n : c.liberadas)
            EXPECT_EQ(bloqueado(n), 0) << n.toStdString();
    }
    EXPECT_EQ(liberadoPor(docAna), nomeBia);
    EXPECT_EQ(liberadoPor(docBia), ana);
    EXPECT_EQ(liberadoPor(devAna), nomeBia);
    // Released in part by BIA, the rest of ANA's return is still hers to leave to another user.
    EXPECT_EQ(bloqueado(QStringLiteral("DA2")), 1);
    EXPECT_FALSE(
        executa(*session, entrada(OperacaoBloqueio::LiberacaoParcial, {lote[QStringLiteral("DA2")]}, devAna))
            .isEmpty());
    EXPECT_EQ(bloqueado(QStringLiteral("DA2")), 1);
}

// With the setting off (or any value but 1, sim, true) the user releases his own holds as before.
TEST_P(QuatroOlhosTest, OffTheUserReleasesHisOwnHoldsOnEveryRoad)
{
    for (const char* valor : {"0", "", "nao"}) {
        const Configuracao desligada(valor);
        EXPECT_FALSE(LiberacaoQuatroOlhos()) << valor;
    }
    const Configuracao desligada("0");
    const struct
    {
        EntradaBloqueio e;
        QStringList liberadas;
    } casos[] = {
        {entrada(OperacaoBloqueio::DesbloqueioEtiquetas, {lote[QStringLiteral("LA")]}),
         {QStringLiteral("LA")}},
        {entrada(OperacaoBloqueio::LiberacaoDocumento, {}, docAna),
         {QStringLiteral("A1"), QStringLiteral("A2")}},
        {entrada(OperacaoBloqueio::LiberacaoParcial, {lote[QStringLiteral("DA1")]}, devAna),
         {QStringLiteral("DA1")}},
        {entrada(OperacaoBloqueio::LiberacaoRegistros, {devAna}), {QStringLiteral("DA2")}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(executa(*session, c.e), QString());
        for (const QString& n : c.liberadas)
            EXPECT_EQ(bloqueado(n), 0) << n.toStdString();
    }
    EXPECT_EQ(liberadoPor(docAna), ana);
    EXPECT_EQ(liberadoPor(devAna), ana);
}

// The toolbar's "Desbloquear" on the labels, documents and returns tabs: with the user's own holds among
// those ticked the block dialog does not open (the warning comes after the confirmation, before any
// opinion), nothing is written; another user's holds are released through the dialog.
TEST_P(QuatroOlhosTest, TheBlockDialogDoesNotOpenOnTheUsersOwnHolds)
{
    const Configuracao ligada("1");
    const QString confirmaProdutos =
        QStringLiteral("confirm: Confirma o Desbloqueio do(s) Produto(s) selecionado(s)?");
    const QString confirmaDocumentos =
        QStringLiteral("confirm: Confirma o Desbloqueio do(s) Documento(s) selecionado(s)?");
    struct Caso
    {
        const char* nome;
        QWidget* TF_BloqueioProducao::*aba;
        QVariantList marcados;
        QStringList mensagens; // empty: the dialog opens and releases
    };
    const Caso casos[] = {
        {"own label",
         &TF_BloqueioProducao::TbS_Etiquetas,
         {QStringLiteral("LA")},
         {confirmaProdutos, aviso(QStringLiteral("Etiqueta(s): LA."))}},
        {"own and other's labels",
         &TF_BloqueioProducao::TbS_Etiquetas,
         {QStringLiteral("LA"), QStringLiteral("LB")},
         {confirmaProdutos, aviso(QStringLiteral("Etiqueta(s): LA."), 1, 2)}},
        {"own document",
         &TF_BloqueioProducao::TbS_DocumentosBloqueados,
         {docAna},
         {confirmaDocumentos, aviso(QStringLiteral("Documento(s): DOC-ANA."))}},
        {"own and other's documents",
         &TF_BloqueioProducao::TbS_DocumentosBloqueados,
         {docAna, docBia},
         {confirmaDocumentos, aviso(QStringLiteral("Documento(s): DOC-ANA."), 1, 2)}},
        {"own return",
         &TF_BloqueioProducao::TbS_Devolucoes,
         {devAna},
         {confirmaDocumentos, aviso(QStringLiteral("Documento(s): DEV-ANA."))}},
        {"other's label", &TF_BloqueioProducao::TbS_Etiquetas, {QStringLiteral("LB")}, {}},
        {"other's document", &TF_BloqueioProducao::TbS_DocumentosBloqueados, {docBia}, {}},
        {"other's return", &TF_BloqueioProducao::TbS_Devolucoes, {devBia}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TF_BloqueioProducao& s = abre(c.aba);
        platform::ResultGrid* grade = c.aba == &TF_BloqueioProducao::TbS_Etiquetas ? s.cxGridLoteEntrada
                                      : c.aba == &TF_BloqueioProducao::TbS_Devolucoes
                                          ? s.Grid_Devolucao
                                          : s.Grid_DocumentosBloqueados;
        marca(grade,
              c.aba == &TF_BloqueioProducao::TbS_Etiquetas ? QStringLiteral("NUMERO_CAIXA")
                                                           : QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"),
              c.marcados);
        const QStringList antes = estado();
        const Janela j = desbloqueia();
        if (!c.mensagens.isEmpty()) {
            EXPECT_FALSE(j.abriu);
            EXPECT_EQ(dialogs->record, c.mensagens);
            EXPECT_EQ(estado(), antes);
        } else {
            EXPECT_TRUE(j.abriu);
            EXPECT_EQ(dialogs->record.filter(QStringLiteral("warning:")), QStringList());
            EXPECT_EQ(dialogs->record.filter(QStringLiteral("error:")), QStringList());
            EXPECT_NE(estado(), antes);
        }
    }
    EXPECT_EQ(bloqueado(QStringLiteral("LA")), 1);
    EXPECT_EQ(bloqueado(QStringLiteral("A1")), 1);
    EXPECT_EQ(bloqueado(QStringLiteral("DA1")), 1);
    EXPECT_EQ(bloqueado(QStringLiteral("LB")), 0);
    EXPECT_EQ(bloqueado(QStringLiteral("B1")), 0);
    EXPECT_EQ(bloqueado(QStringLiteral("DB1")), 0);
    EXPECT_EQ(liberadoPor(docBia), ana);
}

// Off, "Desbloquear" opens the block dialog on the user's own holds and releases them, as before.
TEST_P(QuatroOlhosTest, OffTheBlockDialogReleasesTheUsersOwnHolds)
{
    const Configuracao desligada("0");
    const struct
    {
        QWidget* TF_BloqueioProducao::*aba;
        QString campo;
        QVariant marcado;
        QString etiqueta;
    } casos[] = {
        {&TF_BloqueioProducao::TbS_Etiquetas, QStringLiteral("NUMERO_CAIXA"), QStringLiteral("LA"),
         QStringLiteral("LA")},
        {&TF_BloqueioProducao::TbS_DocumentosBloqueados, QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"), docAna,
         QStringLiteral("A2")},
        {&TF_BloqueioProducao::TbS_Devolucoes, QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"), devAna,
         QStringLiteral("DA2")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.etiqueta.toStdString());
        TF_BloqueioProducao& s = abre(c.aba);
        marca(c.aba == &TF_BloqueioProducao::TbS_Etiquetas              ? s.cxGridLoteEntrada
              : c.aba == &TF_BloqueioProducao::TbS_DocumentosBloqueados ? s.Grid_DocumentosBloqueados
                                                                        : s.Grid_Devolucao,
              c.campo, {c.marcado});
        EXPECT_TRUE(desbloqueia().abriu);
        EXPECT_EQ(dialogs->record.filter(QStringLiteral("warning:")), QStringList());
        EXPECT_EQ(dialogs->record.filter(QStringLiteral("error:")), QStringList());
        EXPECT_EQ(bloqueado(c.etiqueta), 0);
    }
    EXPECT_EQ(liberadoPor(docAna), ana);
}

// The document and return details: the user's own record opens for reading (its block and labels shown),
// with the warning first and the release's fields and button disabled; the handler refuses as well.
// Another user's record is released from its detail. Off, the user's own record is released as before.
TEST_P(QuatroOlhosTest, TheDetailsOfTheUsersOwnRecordOpenForReadingOnly)
{
    using DDocumento = TF_BloqueioProducaoDetalheDocumento;
    using DDevolucao = TF_BloqueioProducaoDetalheDevolucao;
    for (const bool ligada : {true, false}) {
        const Configuracao configuracao(ligada ? "1" : "0");
        const struct
        {
            const char* nome;
            bool devolucao;
            qint64 registro;
            QStringList liberadas;
            bool recusada;
        } casos[] = {
            {"own document", false, docAna, {QStringLiteral("A1"), QStringLiteral("A2")}, ligada},
            {"own return", true, devAna, {QStringLiteral("DA1"), QStringLiteral("DA2")}, ligada},
            {"other's document", false, docBia, {QStringLiteral("B1")}, false},
            {"other's return", true, devBia, {QStringLiteral("DB1"), QStringLiteral("DB2")}, false},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (ligada ? " (on)" : " (off)"));
            if (bloqueado(c.liberadas.first()) == 0) continue; // released in the first round
            TF_BloqueioProducao& s = abre(c.devolucao ? &TF_BloqueioProducao::TbS_Devolucoes
                                                      : &TF_BloqueioProducao::TbS_DocumentosBloqueados);
            posiciona(c.devolucao ? *s.Qr_Bloqueio_Devolucao : *s.Qr_Bloqueio_Lote_Entrada, c.registro);
            const QStringList antes = estado();
            const Janela j = c.devolucao ? detalhe<DDevolucao>(s.Spb_DetalhesDevolucaoBloqueio)
                                         : detalhe<DDocumento>(s.Spb_DetalhesDocumentosBloqueio);
            EXPECT_TRUE(j.abriu);
            EXPECT_EQ(j.liberacaoHabilitada, !c.recusada);
            EXPECT_EQ(j.parecerEditavel, !c.recusada);
            if (c.recusada) {
                const QString a = aviso(c.devolucao ? QStringLiteral("Documento(s): DEV-ANA.")
                                                    : QStringLiteral("Documento(s): DOC-ANA."));
                // Said when the detail opens, and again by the refused handler.
                EXPECT_EQ(dialogs->record, (QStringList{a, a}));
                EXPECT_EQ(estado(), antes);
            } else {
                EXPECT_EQ(dialogs->record.filter(QStringLiteral("warning:")), QStringList());
                EXPECT_EQ(dialogs->record.filter(QStringLiteral("error:")), QStringList());
                for (const QString& n : c.liberadas)
                    EXPECT_EQ(bloqueado(n), 0) << n.toStdString();
                EXPECT_EQ(liberadoPor(c.registro), ana);
            }
        }
    }
}

// A dialog left open while the setting was turned on (or a client that never asked) gets no further: the
// write itself refuses, rolled back whole, and the operator reads why.
TEST_P(QuatroOlhosTest, ADialogOpenedBeforeTheSettingIsStoppedByTheWrite)
{
    std::optional<Configuracao> configuracao;
    configuracao.emplace("0");
    TF_BloqueioProducao& s = abre(&TF_BloqueioProducao::TbS_DocumentosBloqueados);
    marca(s.Grid_DocumentosBloqueados, QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"), {docAna});
    const QStringList antes = estado();
    dialogs->confirmAnswers = {true};
    const Janela j = naJanela<TF_BloqueioProducaoDetalhe>([&] { s.B_Desbloquear->click(); },
                                                          [&](TF_BloqueioProducaoDetalhe& d) {
                                                              configuracao.reset();
                                                              configuracao.emplace("1");
                                                              d.edtSetorResponsavel->setValue(1);
                                                              d.edtMotivoBloqueio->setValue(2);
                                                              d.Memo_Observacao->setPlainText(kParecer);
                                                              d.B_Bloquear->click();
                                                          });
    EXPECT_TRUE(j.abriu);
    EXPECT_EQ(
        dialogs->record,
        (QStringList{QStringLiteral("confirm: Confirma o Desbloqueio do(s) Documento(s) selecionado(s)?"),
                     aviso(QStringLiteral("Documento(s): DOC-ANA.")) +
                         QStringLiteral(" Nada foi desbloqueado.")}));
    EXPECT_EQ(estado(), antes);
}

} // namespace

INSTANTIATE_ON_BOTH_BACKENDS(QuatroOlhosTest);

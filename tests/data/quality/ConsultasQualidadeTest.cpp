// The quality-control screen's searches as the data wing runs them: typed filters in, rows out, on both
// backends, and the label query's text prepared in one rewrite.

#include <data/AliasBanco.h>
#include <tests/support/LabelFixture.h>
#include <tests/support/TestPlant.h>

#include <data/U_Rotinas.h>
#include <data/U_SecoesSQL.h>
#include <data/quality/ConsultaDocumentos.h>
#include <data/quality/ConsultaEtiquetas.h>
#include <data/quality/U_ConsultaEtiquetasSQL.h>
#include <platform/core/Exception.h>
#include <platform/db/Query.h>

#include <QLocale>
#include <functional>
#include <memory>

using platform::Query;

// Readable failures.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Builds a date and time with seconds at zero, the hour and minute defaulting to midnight. The
// late times used below, such as dia(2024, 3, 12, 23, 30), check that a date range's end day
// counts up to its last minute.
QDateTime dia(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Takes the list by value and sorts that copy, so results compare without depending on row order.
// Duplicates are kept: two rows numbered DUP still compare as two entries.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Label numbers and documents written as plain literals.
struct Nomes
{
    QStringList l;
    // Each literal is converted as Latin-1, so cases can list expected numbers as plain C strings.
    // The QStringList overload below lets a computed list, such as the one the sem helper returns,
    // stand where a case expects names.
    Nomes(std::initializer_list<const char*> nomes)
    {
        for (const char* n : nomes)
            l << QString::fromLatin1(n);
    }
    Nomes(const QStringList& nomes) : l(nomes) {}
};

// Looks the column index up once, then reads that field from every record by its row index. The
// values come back sorted, so two searches compare as multisets of values.
QStringList coluna(Query& q, const QString& nome)
{
    QStringList l;
    const int c = q.fieldIndex(nome);
    for (int r = 0; r < q.recordCount(); ++r)
        l << q.value(r, c).toString();
    return sorted(l);
}

// The base of every labels case: company 1, stock location 10, every situation, every label.
FiltroEtiquetas base()
{
    // Every member other than company and stock location keeps its FiltroEtiquetas default. The
    // "nothing given" case shows that a default filter switches on no section.
    FiltroEtiquetas f;
    f.empresa = 1;
    f.almoxarifado = 10;
    return f;
}

// A filter with every member given, each with a value of its own.
FiltroEtiquetas completo()
{
    // Each member gets a value distinct from the others, so a parameter bound from the wrong
    // member shows up in the binding test. semLinhaProducao and somenteListaAtualizacao stay
    // unset, which is why the "every filter" case expects every section except those two.
    FiltroEtiquetas f = base();
    f.linhaProducao = 8;
    f.dataBloqueio = {QDate(2024, 3, 1), QDate(2024, 3, 2)};
    f.dataProducao = {QDate(2024, 3, 3), QDate(2024, 3, 4)};
    f.dataAbate = {QDate(2024, 3, 5), QDate(2024, 3, 6)};
    f.numeroCaixa = QStringLiteral("CX1");
    f.camara = 3;
    f.endereco = 4;
    f.pallet = 5;
    f.ordemProducao = 6;
    f.ordemVenda = 12;
    f.destino = 2;
    f.produto = 600;
    f.rastreabilidade = QStringLiteral("R1");
    f.sif = QStringLiteral("555");
    f.recepcao = 900;
    f.boletim = 30;
    f.etiquetasAtivas = true;
    f.situacao = SituacaoBloqueio::Bloqueados;
    f.ordemRecebimento = 901;
    f.rastreioOrigem = 2;
    f.documentoOrigem = QStringLiteral("NF2");
    f.loteOrigem = QStringLiteral("L2");
    f.sifOrigem = 88;
    f.sifOrigemTexto = QStringLiteral("88");
    f.ativaBloqueioDevolucao = 1;
    return f;
}

// A named case for the section tests. The filter is a factory, so each use builds a fresh
// FiltroEtiquetas, and the case's name is printed on failure.
struct CasoSecoes
{
    const char* nome;
    std::function<FiltroEtiquetas()> filtro;
    QStringList ligadas; // the sections the search must switch on, every other one off
};

const QList<CasoSecoes>& casosSecoes()
{
    // Built once, on the first call, and shared by both section tests below. The reuse test also
    // runs every pair of these cases in turn.
    static const QList<CasoSecoes> casos{
        {"nothing given", [] { return FiltroEtiquetas{}; }, {}},
        {"company and stock location", base, {QStringLiteral("P_EMPRESA"), QStringLiteral("P_ALMOXARIFADO")}},
        {"negative codes are not given",
         [] {
             FiltroEtiquetas f;
             // Codes below zero count as not given, so this case expects no section at all, not
             // even company or stock location.
             f.empresa = -1;
             f.almoxarifado = -5;
             f.produto = -600;
             return f;
         },
         {}},
        {"without line: the line code ignored",
         [] {
             FiltroEtiquetas f;
             // With semLinhaProducao set, only P_SEM_LINHA_PRODUCAO is switched on. The line code
             // 8 switches nothing.
             f.linhaProducao = 8;
             f.semLinhaProducao = true;
             return f;
         },
         {QStringLiteral("P_SEM_LINHA_PRODUCAO")}},
        {"blank texts are not given, an empty date range end neither",
         [] {
             FiltroEtiquetas f;
             // Texts made only of blanks count as not given. A production range whose end date is
             // null switches nothing either.
             f.rastreabilidade = QStringLiteral("   ");
             f.sif = QStringLiteral(" ");
             f.dataProducao = {QDate(2024, 3, 3), QDate()};
             return f;
         },
         {}},
        {"blank origin document and lot are given",
         [] {
             FiltroEtiquetas f;
             // Unlike the other texts, the origin document and lot count as given even when they
             // are blank.
             f.documentoOrigem = QStringLiteral(" ");
             f.loteOrigem = QStringLiteral(" ");
             return f;
         },
         {QStringLiteral("P_DOCUMENTO_ORIGEM"), QStringLiteral("P_LOTE_ORIGEM")}},
        {"every filter", completo,
         [] {
             // Expected as the full section list minus the two switches completo leaves unset. A
             // section added to the query is therefore expected on with no change to this case.
             QStringList l = SecoesConsultaEtiquetas();
             l.removeAll(QStringLiteral("P_SEM_LINHA_PRODUCAO"));
             l.removeAll(QStringLiteral("P_LISTA_ATUALIZACAO"));
             return l;
         }()},
        // The engine counts the rows sharing a label number when an outer filter may leave some out.
        {"SIF only",
         [] {
             FiltroEtiquetas f;
             f.sif = QStringLiteral("1234");
             return f;
         },
         {QStringLiteral("P_SIF"), QStringLiteral("P_CONTA_NUMERO")}},
        {"the labels a write was handed",
         [] {
             // A write's label list adds its own section on top of company and stock location.
             FiltroEtiquetas f = base();
             f.somenteListaAtualizacao = true;
             return f;
         },
         {QStringLiteral("P_EMPRESA"), QStringLiteral("P_ALMOXARIFADO"),
          QStringLiteral("P_LISTA_ATUALIZACAO")}},
    };
    return casos;
}

// The text and parameters a search that switched one section per call would have sent.
void umPorUm(Query& q, const QStringList& ligadas)
{
    // This is the reference path: fresh text, every section switched off in one call, then each
    // expected section switched on by a call of its own. PreparaConsultaEtiquetas must give the
    // same text and parameter names in its single rewrite.
    q.setSql(ConsultaEtiquetasSQL());
    AtivaSecoesSQL(q, SecoesConsultaEtiquetas(), false);
    for (const QString& s : ligadas)
        AtivaSecoesSQL(q, {s}, true);
}

// One bound parameter as name, kind and value. The defaulted equality lets whole vectors of
// bindings compare, order included.
struct Ligacao
{
    QString nome;
    platform::Param::Kind tipo;
    QVariant valor;
    bool operator==(const Ligacao&) const = default;
};

// Collected in the query's own parameter order, so a reordering between two searches also fails
// the comparison.
std::vector<Ligacao> ligacoes(Query& q)
{
    std::vector<Ligacao> l;
    for (int i = 0; i < q.paramCount(); ++i)
        l.push_back({q.param(i).name(), q.param(i).kind(), q.param(i).value()});
    return l;
}

} // namespace

// ----- preparing the label query ---------------------------------------------------------------------

TEST(PreparaConsultaEtiquetas, SwitchesTheFilterSectionsAsOneByOneSwitchingWould)
{
    for (const CasoSecoes& c : casosSecoes()) {
        const FiltroEtiquetas f = c.filtro();
        QStringList ligadas;
        // SecoesDoFiltro gives a state for each section name. Only the sections reading true are
        // gathered and compared with the case's list.
        const EstadoSecoes estados = SecoesDoFiltro(f);
        for (const QString& s : SecoesConsultaEtiquetas())
            if (estados.value(s)) ligadas << s;
        EXPECT_EQ(sorted(ligadas), sorted(c.ligadas)) << c.nome;
        // The map must hold exactly one entry per query section, so the decision covers sections
        // that stay off as well as those switched on.
        EXPECT_EQ(estados.size(), SecoesConsultaEtiquetas().size()) << c.nome << ": every section decided";

        // These queries are never opened. Only their text and parameter names are compared with
        // the one-by-one reference.
        Query q(nullptr, AliasBanco);
        PreparaConsultaEtiquetas(q, f);
        Query esperado(nullptr, AliasBanco);
        umPorUm(esperado, c.ligadas);
        EXPECT_EQ(q.text(), esperado.text()) << c.nome;
        EXPECT_EQ(q.paramNames(), esperado.paramNames()) << c.nome;
        // Every parameter left in the text is bound.
        for (int i = 0; i < q.paramCount(); ++i)
            EXPECT_NE(q.param(i).kind(), platform::Param::Kind::Unbound)
                << c.nome << ": " << q.param(i).name().toStdString();
    }
}

TEST(PreparaConsultaEtiquetas, BindsEachParameterWithTheSearchType)
{
    Query q(nullptr, AliasBanco);
    // completo switches every section but two, so nearly every parameter is bound. The table then
    // checks a sample of each kind: integer, float, date-time and text.
    PreparaConsultaEtiquetas(q, completo());
    using K = platform::Param::Kind;
    const std::pair<const char*, K> tipos[] = {
        {"selecionar", K::Integer},      {"ATIVA_BLOQUEIO_DEVOLUCAO", K::Integer},
        {"BLOQUEADO", K::Float},         {"CODIGO_EMPRESA", K::Float},
        {"ID_LINHA_PRODUCAO", K::Float}, {"ID_RASTREIO_ORIGEM", K::Float},
        {"DATA_ABATE_FIM", K::DateTime}, {"NUMERO_CAIXA", K::Text},
        {"SIF_ORIGEM", K::Text},         {"RASTREABILIDADE", K::Text},
    };
    for (const auto& [nome, tipo] : tipos)
        EXPECT_EQ(q.paramByName(QString::fromLatin1(nome)).kind(), tipo) << nome;
    // The situation Bloqueados is bound to BLOQUEADO as the float 1.0. SIF_ORIGEM is bound as the
    // text "88", although sifOrigem also holds the number 88.
    EXPECT_EQ(q.paramByName(QStringLiteral("BLOQUEADO")).value().toDouble(), 1.0);
    EXPECT_EQ(q.paramByName(QStringLiteral("SIF_ORIGEM")).value().toString(), QStringLiteral("88"));
}

// The query keeps its text between searches; whatever an earlier search left, the next one sends the same
// text and values as on a fresh query.
TEST(PreparaConsultaEtiquetas, ASearchDoesNotDependOnTheOneBefore)
{
    // Every ordered pair of cases is run, each case followed by itself included. This catches a
    // section, text or bound value left behind by the earlier search.
    for (const CasoSecoes& antes : casosSecoes()) {
        for (const CasoSecoes& depois : casosSecoes()) {
            Query reusada(nullptr, AliasBanco);
            // Only the reused query gets the raw text first, as a query whose text was already
            // loaded. The fresh one starts empty, yet both must end identical.
            reusada.setSql(ConsultaEtiquetasSQL());
            PreparaConsultaEtiquetas(reusada, antes.filtro());
            PreparaConsultaEtiquetas(reusada, depois.filtro());
            Query nova(nullptr, AliasBanco);
            PreparaConsultaEtiquetas(nova, depois.filtro());
            EXPECT_EQ(reusada.text(), nova.text()) << antes.nome << " then " << depois.nome;
            // Bindings are compared whole: names, kinds and values. A stale value from the earlier
            // filter fails here even when the text matches.
            EXPECT_EQ(ligacoes(reusada), ligacoes(nova)) << antes.nome << " then " << depois.nome;
        }
    }
}

TEST(LiteralNumerico, WritesPlainDigits)
{
    EXPECT_EQ(LiteralNumerico(0), QStringLiteral("0"));
    EXPECT_EQ(LiteralNumerico(-42), QStringLiteral("-42"));
    // 1234567890123 does not fit in 32 bits, so the literal must keep the full 64-bit value.
    EXPECT_EQ(LiteralNumerico(1234567890123LL), QStringLiteral("1234567890123"));
    // Not the locale's grouping or decimal comma, whatever the plant's locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(LiteralNumerico(1234567), QStringLiteral("1234567"));
    // Restores the C locale, because QLocale::setDefault is process-wide and would affect later
    // tests.
    QLocale::setDefault(QLocale::c());
}

TEST(ComparacaoDoOperador, CaptionsAndBlankDocuments)
{
    using C = ComparacaoDocumento;
    // Captions are matched exactly, case included: "contendo" in lowercase maps to Invalida. A
    // document made only of blanks gives Nenhuma whatever the operator, even the unknown "xx".
    EXPECT_EQ(ComparacaoDoOperador(QStringLiteral("12"), QStringLiteral("Contendo")), C::Contendo);
    EXPECT_EQ(ComparacaoDoOperador(QStringLiteral("12"), QStringLiteral("Iniciado")), C::Iniciado);
    EXPECT_EQ(ComparacaoDoOperador(QStringLiteral("12"), QStringLiteral("Finalizado")), C::Finalizado);
    EXPECT_EQ(ComparacaoDoOperador(QStringLiteral("12"), QStringLiteral("=")), C::Igual);
    EXPECT_EQ(ComparacaoDoOperador(QStringLiteral("12"), QStringLiteral("contendo")), C::Invalida);
    EXPECT_EQ(ComparacaoDoOperador(QStringLiteral("  "), QStringLiteral("xx")), C::Nenhuma);
}

// ----- on both backends ------------------------------------------------------------------------------

class ConsultasQualidadeTest : public DataBaseTest
{
protected:
    void SetUp() override
    {
        // When the base skips the backend, SetUp returns before touching the session or building
        // the fixture. Otherwise the session's company is set to 1 before any fixture row is
        // written.
        DataBaseTest::SetUp();
        if (IsSkipped()) return;
        session->execute(QStringLiteral("SELECT set_empresa(1) FROM DUAL"), {});
        fx = std::make_unique<LabelFixture>(*plant);
    }
    void TearDown() override
    {
        // The fixture is released before the base tears down, the reverse of the order SetUp built
        // them in.
        fx.reset();
        DataBaseTest::TearDown();
    }
    std::unique_ptr<LabelFixture> fx;
};

// Filters combined in one search, run one after the other on the same query as the screen runs them: each
// case's rows depend on its own filter only.
TEST_P(ConsultasQualidadeTest, LabelFiltersSelectTheirRows)
{
    // Stock location 11 belongs to company 1 but lies outside base()'s location 10. Only the
    // "stock location 11" case lists its label.
    fx->almoxarifado(11, 1);
    fx->linha(8);
    fx->produto(600);
    fx->destino(2, QStringLiteral("UE"));
    fx->ordemVenda(12, 2);
    fx->boletim(30);
    // Two tracking rows, one for each receiving order (901 and 902), with different documents,
    // lots and SIF texts. The origin cases pick one order's labels against the other's.
    fx->rastreio(2, 901, QStringLiteral("NF2"), QStringLiteral("L2"), QStringLiteral("88"));
    fx->rastreio(3, 902, QStringLiteral("NF3"), QStringLiteral("L3"), QStringLiteral("99"));
    fx->etiqueta({.numero = QStringLiteral("A")});
    fx->etiqueta({.numero = QStringLiteral("ALM11"), .almoxarifado = 11});
    fx->etiqueta({.numero = QStringLiteral("L8P6"), .produto = 600, .linha = 8});
    // L8, SL and BQ share the production day 2024-02-01. SL's line is null, so it answers the
    // "without line" filter.
    fx->etiqueta({.numero = QStringLiteral("L8"), .linha = 8, .producao = dia(2024, 2, 1)});
    fx->etiqueta({.numero = QStringLiteral("SL"), .linha = QVariant(), .producao = dia(2024, 2, 1)});
    fx->etiqueta({.numero = QStringLiteral("PLOV"), .pallet = 5, .ordemVenda = 12});
    fx->etiqueta({.numero = QStringLiteral("OR2"), .recepcaoOrigem = 901, .rastreioOrigem = 2});
    fx->etiqueta({.numero = QStringLiteral("OR3"), .recepcaoOrigem = 902, .rastreioOrigem = 3});
    // EX is shipped and tied to an order item lot. It is the only label the active-only case
    // drops.
    fx->etiqueta({.numero = QStringLiteral("EX"), .expedido = 1, .itemPedidoLote = fx->itemPedidoLote()});
    const qint64 bq = fx->etiqueta({.numero = QStringLiteral("BQ"), .producao = dia(2024, 2, 1)});
    // Blocked at 23:30, so a range ending on 12 March finds it only if the end day runs to its
    // last minute.
    fx->bloqueia({bq}, {.data = dia(2024, 3, 12, 23, 30)});
    // Blocked through a customer return: left to the returns tab when the company blocks by return.
    const qint64 dv =
        fx->etiqueta({.numero = QStringLiteral("DV"), .itemLoteDevolucao = fx->itemLoteDevolucao(30)});
    fx->bloqueia({dv}, {.boletim = 30});
    // Two rows with one label number: both are listed, and each counts the other in
    // QUANTIDADE_ETIQUETA.
    fx->etiqueta({.numero = QStringLiteral("DUP")});
    fx->etiqueta({.numero = QStringLiteral("DUP"), .produto = 600});

    // Every label in the fixture, the duplicate twice. sem always removes ALM11, which base()'s
    // location 10 excludes, then removes the names given.
    const QStringList todas =
        Nomes{"A", "ALM11", "BQ", "DUP", "DUP", "DV", "EX", "L8", "L8P6", "OR2", "OR3", "PLOV", "SL"}.l;
    auto sem = [&](std::initializer_list<const char*> fora) {
        QStringList l = todas;
        l.removeAll(QStringLiteral("ALM11"));
        for (const char* n : fora)
            l.removeAll(QString::fromLatin1(n));
        return l;
    };
    struct Caso
    {
        const char* nome;
        std::function<void(FiltroEtiquetas&)> filtro;
        Nomes esperadas;
    };
    const Caso casos[] = {
        {"company and stock location", [](FiltroEtiquetas&) {}, sem({})},
        {"line 8 and product 600",
         [](FiltroEtiquetas& f) {
             f.linhaProducao = 8;
             f.produto = 600;
         },
         {"L8P6"}},
        {"without line, production day, the line code ignored",
         [](FiltroEtiquetas& f) {
             f.semLinhaProducao = true;
             f.linhaProducao = 8;
             f.dataProducao = {QDate(2024, 2, 1), QDate(2024, 2, 1)};
         },
         {"SL"}},
        {"production day and blocked",
         [](FiltroEtiquetas& f) {
             f.dataProducao = {QDate(2024, 2, 1), QDate(2024, 2, 1)};
             f.situacao = SituacaoBloqueio::Bloqueados;
         },
         {"BQ"}},
        {"block date up to the last minute of its last day",
         [](FiltroEtiquetas& f) {
             f.dataBloqueio = {QDate(2024, 3, 12), QDate(2024, 3, 12)};
         },
         {"BQ", "DV"}},
        {"block date with the unblocked situation",
         [](FiltroEtiquetas& f) {
             f.dataBloqueio = {QDate(2024, 3, 12), QDate(2024, 3, 12)};
             f.situacao = SituacaoBloqueio::Desbloqueados;
         },
         {}},
        {"pallet, sales order and destination",
         [](FiltroEtiquetas& f) {
             f.pallet = 5;
             f.ordemVenda = 12;
             f.destino = 2;
         },
         {"PLOV"}},
        {"pallet and another sales order",
         [](FiltroEtiquetas& f) {
             f.pallet = 5;
             f.ordemVenda = 13;
         },
         {}},
        {"every origin filter of one receiving order",
         [](FiltroEtiquetas& f) {
             f.ordemRecebimento = 901;
             f.rastreioOrigem = 2;
             f.documentoOrigem = QStringLiteral("NF2");
             f.loteOrigem = QStringLiteral("L2");
             f.sifOrigem = 88;
             f.sifOrigemTexto = QStringLiteral("88");
         },
         {"OR2"}},
        {"origin lot of the other order",
         [](FiltroEtiquetas& f) { f.loteOrigem = QStringLiteral("L3"); },
         {"OR3"}},
        {"origin SIF compared as typed",
         [](FiltroEtiquetas& f) {
             f.sifOrigem = 99;
             f.sifOrigemTexto = QStringLiteral("099");
         },
         {}},
        {"label number, both rows of it",
         [](FiltroEtiquetas& f) { f.numeroCaixa = QStringLiteral("DUP"); },
         {"DUP", "DUP"}},
        {"label number typed with a blank",
         [](FiltroEtiquetas& f) { f.numeroCaixa = QStringLiteral(" DUP"); },
         {}},
        {"active labels only", [](FiltroEtiquetas& f) { f.etiquetasAtivas = true; }, sem({"EX"})},
        {"blocked by return, switch on",
         [](FiltroEtiquetas& f) {
             f.situacao = SituacaoBloqueio::Bloqueados;
             f.ativaBloqueioDevolucao = 1;
         },
         {"BQ"}},
        {"blocked by return, switch off",
         [](FiltroEtiquetas& f) { f.situacao = SituacaoBloqueio::Bloqueados; },
         {"BQ", "DV"}},
        {"occurrence report 30", [](FiltroEtiquetas& f) { f.boletim = 30; }, {"DV"}},
        {"stock location 11", [](FiltroEtiquetas& f) { f.almoxarifado = 11; }, {"ALM11"}},
        {"SIF of the company (outer filter)", [](FiltroEtiquetas& f) { f.sif = QStringLiteral("1234"); },
         sem({})},
    };
    // A single query serves every case: close, prepare, open, as the screen does. Each case's rows
    // therefore also show that the prepare did not keep the previous filter.
    Query q(nullptr, AliasBanco);
    for (const Caso& c : casos) {
        FiltroEtiquetas f = base();
        c.filtro(f);
        q.close();
        PreparaConsultaEtiquetas(q, f);
        q.open();
        EXPECT_EQ(coluna(q, QStringLiteral("NUMERO_CAIXA")), sorted(c.esperadas.l)) << c.nome;
    }
    // Both rows of one label number count two.
    FiltroEtiquetas f = base();
    f.numeroCaixa = QStringLiteral("DUP");
    // asInteger reads the current row. Each DUP row counts the two rows sharing its number, and a
    // fresh search selects nothing.
    PreparaConsultaEtiquetas(q, f);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.asInteger(QStringLiteral("QUANTIDADE_ETIQUETA")), 2);
    EXPECT_EQ(q.asInteger(QStringLiteral("SELECIONADO")), 0);
}

// Each label's traceability code: from the SIF and slaughter (else production) date in the format of the
// line's company (else the stock location's), or the production order item's own code written again in the
// stock location company's format; several companies and formats in one search.
TEST_P(ConsultasQualidadeTest, TraceabilityCodeOfEachLabel)
{
    // Company 2's traceability format writes the year, then the day of the year. LINHA gets
    // 0045-2024068, day 68 of 2024 being 8 March. Company 1's labels read day, month and two-digit
    // year, so the same date gives 080324 in EMPRESA.
    fx->empresa(2, {}, QStringLiteral("77"));
    plant->sql(QStringLiteral("INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES "
                              "('FORMATO_RASTREABILIDADE.2', 'SIF-AAAAJJJ')"));
    fx->linha(8, 2, {}, QStringLiteral("45"));
    fx->ordemProducao(50);
    fx->ordemProducao(51);
    const qint64 produto = fx->produto(500);
    // Order 50's item code has blanks around it and comes back rewritten in the location company's
    // format. ' 99-2024068 ' becomes 0099-080324: trimmed, the SIF padded to four digits, day 68
    // written as 080324. 'LIVRE-1' reads as no SIF and date and is kept as written.
    plant->sql(QStringLiteral("INSERT INTO KELDA_PCP.ITEM_TABELA_PCP (ID_TABELA_PCP, SEQUENCIAL_PRODUTO, "
                              "RASTREABILIDADE) VALUES (50, ?, ' 99-2024068 '), (51, ?, 'LIVRE-1')"),
               {produto, produto});
    fx->etiqueta({.numero = QStringLiteral("EMPRESA"), .linha = QVariant()});
    fx->etiqueta({.numero = QStringLiteral("LINHA"), .linha = 8});
    // With the slaughter date null the production date is used: 10 March gives 1234-100324.
    fx->etiqueta({.numero = QStringLiteral("PRODUCAO"), .linha = QVariant(), .abate = QVariant()});
    fx->etiqueta({.numero = QStringLiteral("ITEM"), .linha = 8, .ordemProducao = 50});
    fx->etiqueta({.numero = QStringLiteral("LIVRE"), .ordemProducao = 51});

    Query q(nullptr, AliasBanco);
    PreparaConsultaEtiquetas(q, base());
    q.open();
    QMap<QString, QString> codigos;
    for (int r = 0; r < q.recordCount(); ++r)
        codigos.insert(q.value(r, q.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString(),
                       q.value(r, q.fieldIndex(QStringLiteral("CODIGO_RASTREABILIDADE"))).toString());
    const QMap<QString, QString> esperados{
        {QStringLiteral("EMPRESA"), QStringLiteral("1234-080324")},
        {QStringLiteral("LINHA"), QStringLiteral("0045-2024068")},
        {QStringLiteral("PRODUCAO"), QStringLiteral("1234-100324")},
        {QStringLiteral("ITEM"), QStringLiteral("0099-080324")},
        {QStringLiteral("LIVRE"), QStringLiteral("LIVRE-1")},
    };
    EXPECT_EQ(codigos, esperados);
}

// The block history's references (label, sector, motive, block record) hold on both backends, whatever
// writes: a row naming a missing one is refused, and a row the history names can be neither deleted nor
// given another key; each refusal is the readable foreign-key message and leaves the plant as it was.
TEST_P(ConsultasQualidadeTest, HistoryReferencesHoldOnEitherBackend)
{
    const qint64 setor = fx->setor(1, QStringLiteral("QUALIDADE"));
    const qint64 motivo = fx->motivo(1, QStringLiteral("SUSPEITA"));
    const qint64 a = fx->etiqueta({.numero = QStringLiteral("A")});
    const qint64 livre = fx->etiqueta({.numero = QStringLiteral("LIVRE")});
    const qint64 registro = fx->bloqueia({a}, {.setor = setor, .motivo = motivo});
    // The template copies one or two labels into the history through a SELECT, with sector, motive
    // and block record put in the text. The lambda below passes a for both IN members unless a
    // second label is given.
    const QString insere = QStringLiteral(
        "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_SETOR_INDUSTRIA, "
        "ID_MOTIVO_BLOQUEIO, BLOQUEADO, DATA_OPERACAO, USUARIO, ID_BLOQUEIO_LOTE_ENTRADA) "
        "SELECT LE.ID_LOTE_ENTRADA, %1, %2, 0, sysdate(), usuario(), %3 FROM KELDA_PCP.LOTE_ENTRADA LE "
        "WHERE LE.ID_LOTE_ENTRADA IN (%4, %5)");
    auto historico = [&](qint64 s, qint64 m, qint64 r, qint64 outra = 0) {
        return insere.arg(s).arg(m).arg(r).arg(a).arg(outra ? outra : a);
    };
    struct Caso
    {
        const char* nome;
        QString sql;
        bool recusado;
    };
    const Caso casos[] = {
        {"a missing label among good ones",
         QStringLiteral("INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, BLOQUEADO, "
                        "DATA_OPERACAO) VALUES (%1, 1, sysdate()), (999999, 1, sysdate())")
             .arg(a),
         true},
        {"a missing sector", historico(999, motivo, registro), true},
        {"a missing motive", historico(setor, 999, registro), true},
        {"a missing block record", historico(setor, motivo, 999999), true},
        {"a referenced label deleted",
         QStringLiteral("DELETE FROM KELDA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = %1").arg(a), true},
        {"a referenced label given another key",
         QStringLiteral(
             "UPDATE KELDA_PCP.LOTE_ENTRADA SET ID_LOTE_ENTRADA = 888888 WHERE ID_LOTE_ENTRADA = %1")
             .arg(a),
         true},
        {"a referenced sector deleted",
         QStringLiteral("DELETE FROM KELDA_PCP.SETOR_INDUSTRIA WHERE ID_SETOR_INDUSTRIA = %1").arg(setor),
         true},
        {"a referenced motive deleted",
         QStringLiteral("DELETE FROM KELDA_PCP.MOTIVO_BLOQUEIO WHERE ID_MOTIVO_BLOQUEIO = %1").arg(motivo),
         true},
        {"a referenced block record deleted",
         QStringLiteral("DELETE FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE ID_BLOQUEIO_LOTE_ENTRADA = %1")
             .arg(registro),
         true},
        {"two good rows", historico(setor, motivo, registro, livre), false},
        {"a label no history names deleted",
         QStringLiteral("DELETE FROM KELDA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = %1").arg(livre + 1000),
         false},
    };
    // Five counts folded into one number, so a single comparison shows that none of the five
    // tables changed. For example, 3 history rows, 4 labels, 2 records, 1 sector and 1 motive give
    // 3000 + 400 + 20 + 1 + 1 = 3422.
    auto contagem = [&] {
        return plant
            ->scalar(
                QStringLiteral("SELECT (SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA) * 1000 + "
                               "(SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA) * 100 + "
                               "(SELECT COUNT(*) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA) * 10 + "
                               "(SELECT COUNT(*) FROM KELDA_PCP.SETOR_INDUSTRIA) + (SELECT COUNT(*) FROM "
                               "KELDA_PCP.MOTIVO_BLOQUEIO) "
                               "FROM DUAL"))
            .toLongLong();
    };
    // Each statement runs in turn on the same plant, so the accepted cases near the end also see
    // the rows the refused ones left untouched.
    for (const Caso& c : casos) {
        const qint64 antes = contagem();
        QString erro;
        try {
            plant->sql(c.sql);
        } catch (const platform::DatabaseError& e) {
            erro = e.message();
        }
        if (!c.recusado) {
            EXPECT_TRUE(erro.isEmpty()) << c.nome << ": " << erro.toStdString();
            continue;
        }
        // mensagem_erro turns the backend's raw error into the readable text. Both backends must
        // give this exact sentence for every foreign-key refusal.
        EXPECT_EQ(plant->scalar(QStringLiteral("SELECT mensagem_erro(?) FROM DUAL"), {erro}).toString(),
                  QStringLiteral("Operação não permitida: o registro está relacionado a outro que não existe "
                                 "ou que ainda o utiliza."))
            << c.nome << ": " << erro.toStdString();
        EXPECT_EQ(contagem(), antes) << c.nome;
    }
}

TEST_P(ConsultasQualidadeTest, OriginValueBelongsToItsReceivingOrder)
{
    // The document has a quote in it: it must match as typed, and a text built from quotes and OR
    // matches no row.
    fx->rastreio(2, 901, QStringLiteral("NF'2"), QStringLiteral("L2"), QStringLiteral("88"));
    fx->rastreio(3, 902, QStringLiteral("NF3"), QStringLiteral("L3"), QStringLiteral("99"));
    using C = ColunaRastreio;
    EXPECT_TRUE(PertenceOrdemRecebimento(901, C::IdRastreio, qint64(2)));
    EXPECT_FALSE(PertenceOrdemRecebimento(902, C::IdRastreio, qint64(2)));
    EXPECT_TRUE(PertenceOrdemRecebimento(901, C::Documento, QStringLiteral("NF'2")));
    EXPECT_FALSE(PertenceOrdemRecebimento(901, C::Documento, QStringLiteral("NF3")));
    EXPECT_FALSE(PertenceOrdemRecebimento(901, C::Documento, QStringLiteral("x' OR '1'='1")));
    EXPECT_TRUE(PertenceOrdemRecebimento(902, C::Lote, QStringLiteral("L3")));
    EXPECT_FALSE(PertenceOrdemRecebimento(902, C::Lote, QStringLiteral("L2")));
    EXPECT_TRUE(PertenceOrdemRecebimento(901, C::Sif, qint64(88)));
    EXPECT_FALSE(PertenceOrdemRecebimento(901, C::Sif, qint64(99)));
    // Receiving order 903 has no tracking row, so no value belongs to it.
    EXPECT_FALSE(PertenceOrdemRecebimento(903, C::Sif, qint64(88)));
}

TEST_P(ConsultasQualidadeTest, CompanySwitchOfBlockingByReturn)
{
    fx->empresa(2);
    fx->empresa(3);
    fx->ativaBloqueioDevolucao(1, 1);
    // A null switch reads as 0, as does company 3, which has no row at all.
    fx->ativaBloqueioDevolucao(2, QVariant());
    EXPECT_EQ(AtivaBloqueioDevolucao(1), 1);
    EXPECT_EQ(AtivaBloqueioDevolucao(2), 0);
    EXPECT_EQ(AtivaBloqueioDevolucao(3), 0); // no row
}

TEST_P(ConsultasQualidadeTest, ProductionLinesOfThePermittedCompanies)
{
    fx->linha(9, 1, QStringLiteral("ABATE"));
    fx->linha(4, 1, QStringLiteral("PARADA"), {}, 0);
    Query q(nullptr, AliasBanco);
    q.setSql(ConsultaLinhasProducaoSQL());
    q.open();
    EXPECT_EQ(coluna(q, QStringLiteral("DESCRICAO")),
              (QStringList{QStringLiteral("7 - DESOSSA"), QStringLiteral("9 - ABATE")}));
    EXPECT_EQ(q.asInteger(QStringLiteral("ID_LINHA_PRODUCAO")), 7);
    EXPECT_EQ(q.asInteger(QStringLiteral("CODIGO_EMPRESA")), 1);
}

TEST_P(ConsultasQualidadeTest, LabelFieldFindsTheLabelOrThePallet)
{
    fx->almoxarifado(11, 1);
    fx->produto(600);
    fx->etiqueta({.numero = QStringLiteral("CX1"), .produto = 600, .almoxarifado = 11});
    fx->etiqueta({.numero = QStringLiteral("CX2"), .pallet = 77});
    fx->etiqueta({.numero = QStringLiteral("EXP"), .expedido = 1});
    fx->etiqueta({.numero = QStringLiteral("CAN"), .cancelado = 1});
    // The typed text is trimmed: " CX1 " finds CX1 together with its company, stock location and
    // product.
    const auto cx1 = LocalizaEtiqueta(QStringLiteral(" CX1 "));
    ASSERT_TRUE(cx1);
    EXPECT_EQ(cx1->empresa, 1);
    EXPECT_EQ(cx1->almoxarifado, 11);
    EXPECT_EQ(cx1->produto, 600);
    // A leading P followed by digits looks the pallet up. The label on pallet 77 carries product
    // 500.
    const auto pallet = LocalizaEtiqueta(QStringLiteral("P77"));
    ASSERT_TRUE(pallet);
    EXPECT_EQ(pallet->produto, 500);
    // Shipped and cancelled labels are not found, nor an unknown pallet, a P with no digits, or an
    // unknown number.
    for (const char* nada : {"EXP", "CAN", "P78", "PXX", "CX9"})
        EXPECT_FALSE(LocalizaEtiqueta(QString::fromLatin1(nada))) << nada;
}

TEST_P(ConsultasQualidadeTest, DocumentAndReturnFiltersSelectTheirBlocks)
{
    const qint64 setor = fx->setor(5, QStringLiteral("QUALIDADE"));
    const qint64 outroSetor = fx->setor(6, QStringLiteral("PRODUCAO"));
    const qint64 motivo = fx->motivo(8, QStringLiteral("TEMPERATURA"));
    fx->boletim(30);
    fx->empresa(2);
    fx->almoxarifado(20, 2);
    // Each block gets a new label, in location 10 for company 1 and in location 20 otherwise, so
    // the company decides which search sees it.
    auto bloqueio = [&](const char* doc, QDateTime data, qint64 s, QVariant boletim = {}, int empresa = 1) {
        const qint64 e = fx->etiqueta({.almoxarifado = empresa == 1 ? 10 : 20});
        return fx->bloqueia({e}, {.data = data,
                                  .documento = QString::fromLatin1(doc),
                                  .boletim = boletim,
                                  .setor = s,
                                  .motivo = motivo,
                                  .empresa = empresa});
    };
    // 23:59 on the 10th must still be inside a period ending that day. DEV123 carries report 30,
    // which makes it a return block.
    bloqueio("NF123", dia(2024, 5, 10, 23, 59), setor);
    bloqueio("123NF", dia(2024, 5, 11), outroSetor);
    bloqueio("OUTRA", dia(2024, 5, 12), setor, {}, 2);
    bloqueio("DEV123", dia(2024, 5, 10), setor, 30);

    struct Caso
    {
        const char* nome;
        std::function<void(FiltroDocumentos&)> filtro;
        Nomes documentos;
    };
    const Caso casos[] = {
        {"company 1", [](FiltroDocumentos&) {}, {"123NF", "DEV123", "NF123"}},
        {"return blocks to their own tab",
         [](FiltroDocumentos& f) { f.ativaBloqueioDevolucao = 1; },
         {"123NF", "NF123"}},
        {"ending in 123",
         [](FiltroDocumentos& f) {
             f.comparacao = ComparacaoDocumento::Finalizado;
             f.documento = QStringLiteral("123");
         },
         {"DEV123", "NF123"}},
        {"starting with 123",
         [](FiltroDocumentos& f) {
             f.comparacao = ComparacaoDocumento::Iniciado;
             f.documento = QStringLiteral("123");
         },
         {"123NF"}},
        {"an unknown comparison lists nothing",
         [](FiltroDocumentos& f) {
             f.comparacao = ComparacaoDocumento::Invalida;
             f.documento = QStringLiteral("123");
         },
         {}},
        {"sector 6", [](FiltroDocumentos& f) { f.setor = 6; }, {"123NF"}},
        {"end day counts to its last minute",
         [](FiltroDocumentos& f) {
             f.periodo = {QDate(2024, 5, 10), QDate(2024, 5, 10)};
         },
         {"DEV123", "NF123"}},
        {"company 2, every date again", [](FiltroDocumentos& f) { f.empresa = 2; }, {"OUTRA"}},
    };
    Query q(nullptr, AliasBanco);
    for (const Caso& c : casos) {
        FiltroDocumentos f;
        f.empresa = 1;
        c.filtro(f);
        q.close();
        PreparaConsultaDocumentos(q, f);
        q.open();
        EXPECT_EQ(coluna(q, QStringLiteral("NUMERO_DOCUMENTO")), sorted(c.documentos.l)) << c.nome;
    }

    // Returns: only the report's block; the situation and the period decide.
    struct CasoDev
    {
        const char* nome;
        std::function<void(FiltroDevolucoes&)> filtro;
        int linhas;
    };
    // Only DEV123 carries a report, so each case lists it once or lists nothing.
    const CasoDev devolucoes[] = {
        {"every situation", [](FiltroDevolucoes&) {}, 1},
        {"pending", [](FiltroDevolucoes& f) { f.situacao = SituacaoDevolucao::Pendente; }, 1},
        {"analysed", [](FiltroDevolucoes& f) { f.situacao = SituacaoDevolucao::Analisado; }, 0},
        {"report 30", [](FiltroDevolucoes& f) { f.boletim = 30; }, 1},
        {"report 31", [](FiltroDevolucoes& f) { f.boletim = 31; }, 0},
        {"period before the block",
         [](FiltroDevolucoes& f) {
             f.periodo = {QDate(2024, 5, 1), QDate(2024, 5, 9)};
         },
         0},
        {"period of the block",
         [](FiltroDevolucoes& f) {
             f.periodo = {QDate(2024, 5, 10), QDate(2024, 5, 10)};
         },
         1},
        {"document equal",
         [](FiltroDevolucoes& f) {
             f.comparacao = ComparacaoDocumento::Igual;
             f.documento = QStringLiteral("DEV123");
         },
         1},
    };
    Query d(nullptr, AliasBanco);
    for (const CasoDev& c : devolucoes) {
        FiltroDevolucoes f;
        f.empresa = 1;
        c.filtro(f);
        d.close();
        PreparaConsultaDevolucoes(d, f);
        d.open();
        EXPECT_EQ(d.recordCount(), c.linhas) << c.nome;
        if (c.linhas == 1) {
            // A pending return reads "Não liberado" in RESULTADO.
            EXPECT_EQ(d.asString(QStringLiteral("RESULTADO")), QStringLiteral("Não liberado")) << c.nome;
        }
    }
}

// The block records' captions join a code, a blank and a description: a record without sector or motive
// (another part of the suite writes such rows) still reads as a row, its captions empty, never null.
TEST_P(ConsultasQualidadeTest, BlockRecordCaptionsAreNeverNull)
{
    const qint64 setor = fx->setor(7, QStringLiteral("EXPEDICAO"));
    const qint64 motivo = fx->motivo(3, QStringLiteral("TEMPERATURA"));
    const qint64 completo =
        fx->bloqueia({fx->etiqueta()}, {.documento = QStringLiteral("A"), .setor = setor, .motivo = motivo});
    // This record is written without sector or motive, so its captions have no code or description
    // to join.
    const qint64 semCatalogo = fx->bloqueia({fx->etiqueta()}, {.documento = QStringLiteral("B")});
    struct Caso
    {
        qint64 registro;
        const char *setor, *motivo;
    };
    Query q(nullptr, AliasBanco);
    q.setSql(ConsultaBloqueioAbertoSQL());
    for (const Caso& c : {Caso{completo, "7 EXPEDICAO", "3 TEMPERATURA"}, Caso{semCatalogo, "", ""}}) {
        q.close();
        // The open-block query takes the record key through a parameter, set before each open.
        q.paramByName(QStringLiteral("id_bloqueio_lote_entrada")).setInteger(c.registro);
        q.open();
        ASSERT_EQ(q.recordCount(), 1) << c.registro;
        for (const auto& [campo, esperado] : {std::pair{"DESCRICAO_SETOR_BLOQUEADOR", c.setor},
                                              std::pair{"DESCRICAO_MOTIVO_BLOQUEADOR", c.motivo}}) {
            // Both fields must be non-null: the complete record reads "7 EXPEDICAO", and the
            // record without catalogue reads empty strings.
            EXPECT_FALSE(q.isNull(QString::fromLatin1(campo))) << campo;
            EXPECT_EQ(q.asString(QString::fromLatin1(campo)), QString::fromUtf8(esperado)) << campo;
        }
    }
}

// A label's latest block operation is its history row with the latest date, the greater key breaking a
// tie within the same second, as the latest-history view reads it: the labels search and the block
// record's labels show that row, whatever order the rows were written in.
TEST_P(ConsultasQualidadeTest, LatestBlockOperationBreaksTiesByTheGreaterKey)
{
    const qint64 primeiroSetor = fx->setor(5, QStringLiteral("QUALIDADE"));
    const qint64 segundoSetor = fx->setor(6, QStringLiteral("PRODUCAO"));
    const qint64 motivo = fx->motivo(8, QStringLiteral("TEMPERATURA"));
    const qint64 etiqueta = fx->etiqueta({.numero = QStringLiteral("EMPATE")});
    const QDateTime mesmoSegundo = dia(2024, 3, 12, 10, 30);
    auto bloqueio = [&](const char* documento, const QDateTime& data, qint64 setor) {
        return fx->bloqueia(
            {etiqueta},
            {.data = data, .documento = QString::fromLatin1(documento), .setor = setor, .motivo = motivo});
    };
    // Both records fall in the same second, so only the greater key, that of the second record's
    // history row, can decide between them.
    const qint64 primeiro = bloqueio("PRIMEIRO", mesmoSegundo, primeiroSetor);
    const qint64 segundo = bloqueio("SEGUNDO", mesmoSegundo, segundoSetor);
    // Written last, with the greatest key, but a day older.
    const qint64 anterior = bloqueio("ANTERIOR", dia(2024, 3, 11, 10, 30), primeiroSetor);

    // Each record blocks this one label, so its history holds one row, and the scalar reads the
    // second record's row.
    const qint64 ultimo =
        plant
            ->scalar(QStringLiteral(
                         "SELECT ID_HIST_BLOQUEIO_LOTE_ENTRADA FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA "
                         "WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                     {segundo})
            .toLongLong();
    // Checks the view itself before the searches that read it: the row dated a day earlier loses
    // despite its greater key.
    ASSERT_EQ(plant
                  ->scalar(QStringLiteral("SELECT ID_HIST_BLOQUEIO_LOTE_ENTRADA FROM "
                                          "KELDA_PCP.V_HIST_BLOQUEIO_LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = ?"),
                           {etiqueta})
                  .toLongLong(),
              ultimo);

    Query q(nullptr, AliasBanco);
    FiltroEtiquetas f = base();
    f.numeroCaixa = QStringLiteral("EMPATE");
    PreparaConsultaEtiquetas(q, f);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // The labels search shows the winning row's record, document and sector.
    EXPECT_EQ(q.asInteger(QStringLiteral("ID_HIST_BLOQUEIO_LOTE_ENTRADA")), ultimo);
    EXPECT_EQ(q.asInteger(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")), segundo);
    EXPECT_EQ(q.asString(QStringLiteral("NUMERO_DOCUMENTO")), QStringLiteral("SEGUNDO"));
    EXPECT_EQ(q.asString(QStringLiteral("DESCRICAO_SETOR_INDUSTRIA")), QStringLiteral("PRODUCAO"));
    EXPECT_EQ(q.asString(QStringLiteral("DESCRICAO_MOTIVO_BLOQUEIO")), QStringLiteral("TEMPERATURA"));

    // Only the record holding that row lists the label.
    Query r(nullptr, AliasBanco);
    // The record lists its labels only where it holds the label's latest history row, so only the
    // second record shows EMPATE.
    r.setSql(ConsultaEtiquetasDoBloqueioSQL(false));
    for (const auto& [registro, linhas] :
         {std::pair{primeiro, 0}, std::pair{segundo, 1}, std::pair{anterior, 0}}) {
        r.close();
        r.paramByName(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")).setInteger(registro);
        r.open();
        EXPECT_EQ(r.recordCount(), linhas) << registro;
    }
}

// Registers every TEST_P above to run once per backend.
INSTANTIATE_ON_BOTH_BACKENDS(ConsultasQualidadeTest);

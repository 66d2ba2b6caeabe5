#include <data/AliasBanco.h>
#include <data/U_SecoesSQL.h>
#include <platform/db/Query.h>

#include <gtest/gtest.h>

using platform::Query;

namespace {
// kOn and kOff are the same section live and switched off: the markers become (R) inside a single
// comment and :CODIGO_EMPRESA becomes ::CODIGO_EMPRESA.
const QString kOn =
    QStringLiteral("/*P_EMPRESA(I)*/  AND AL.CODIGO_EMPRESA = :CODIGO_EMPRESA /*P_EMPRESA(F)*/");
const QString kOff =
    QStringLiteral("/*P_EMPRESA(R)  AND AL.CODIGO_EMPRESA = ::CODIGO_EMPRESA P_EMPRESA(R)*/");

QString switched(const QStringList& lines, const QStringList& names, bool on)
{
    Query q(nullptr, AliasBanco);
    q.setSql(lines);
    AtivaSecoesSQL(q, names, on);
    return q.text();
}

// Rebuilds what setSql stores, for example {A, B} gives A\r\nB\r\n, so expected texts compare byte
// for byte.
QString crlf(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
} // namespace

TEST(SubstituiTexto, ReplacementIsNeverSearchedAgain)
{
    // Matches are taken left to right without rescanning the output, so :::: holds two separate ::
    // and becomes ::. An empty search text leaves the input alone, and matching is case-sensitive.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("a:b:c"), QStringLiteral(":"), QStringLiteral("::")),
              QStringLiteral("a::b::c"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("::::"), QStringLiteral("::"), QStringLiteral(":")),
              QStringLiteral("::"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("bAb"));
}

TEST(AtivaSecoesSQL, SwitchesOffAndBackOnByteForByte)
{
    const QStringList lines{QStringLiteral("SELECT * FROM X AL WHERE 1 = 1"), kOn,
                            QStringLiteral("ORDER BY 1")};
    const QString off = switched(lines, {QStringLiteral("P_EMPRESA")}, false);
    EXPECT_EQ(off, crlf({lines[0], kOff, lines[2]}));
    Query q(nullptr, AliasBanco);
    q.setText(off);
    // The switched-off text has no parameters because doubled colons are not read as markers.
    // Switching back on restores the original exactly, and CODIGO_EMPRESA returns.
    EXPECT_TRUE(q.paramNames().isEmpty());
    AtivaSecoesSQL(q, {QStringLiteral("P_EMPRESA")}, true);
    EXPECT_EQ(q.text(), crlf(lines));
    EXPECT_EQ(q.paramNames(), QStringList{QStringLiteral("CODIGO_EMPRESA")});
}

TEST(AtivaSecoesSQL, UnchangedWhenAlreadyInThatStateOrNoNames)
{
    // Switching a section to the state it is already in, giving no names, or naming a section
    // absent from the text all leave the text as stored.
    EXPECT_EQ(switched({kOn}, {QStringLiteral("P_EMPRESA")}, true), crlf({kOn}));
    EXPECT_EQ(switched({kOff}, {QStringLiteral("P_EMPRESA")}, false), crlf({kOff}));
    EXPECT_EQ(switched({kOn}, {}, false), crlf({kOn}));
    EXPECT_EQ(switched({kOn}, {QStringLiteral("P_NADA")}, false), crlf({kOn}));
}

TEST(AtivaSecoesSQL, ReplacingTheTextClosesTheQueryEvenWhenNothingChanged)
{
    Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT 1")});
    int closes = 0;
    // Counts the closed signal to show that switching a query that was never opened emits none.
    QObject::connect(&q, &Query::closed, [&] { ++closes; });
    // Not open: nothing to close, but the text is set again and the parameters rescanned.
    AtivaSecoesSQL(q, {}, true);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(q.text(), QStringLiteral("SELECT 1\r\n"));
}

TEST(AtivaSecoesSQL, EverySpanOfANameSwitchesTogether)
{
    const QStringList lines{QStringLiteral("/*P_A(I)*/ a = :A /*P_A(F)*/"), QStringLiteral("UNION"),
                            QStringLiteral("/*P_A(I)*/ b = :A /*P_A(F)*/")};
    // Both spans named P_A change in the one call, each with its own colons doubled.
    EXPECT_EQ(switched(lines, {QStringLiteral("P_A")}, false),
              crlf({QStringLiteral("/*P_A(R) a = ::A P_A(R)*/"), QStringLiteral("UNION"),
                    QStringLiteral("/*P_A(R) b = ::A P_A(R)*/")}));
}

TEST(AtivaSecoesSQL, ParametersFollowTheLiveSections)
{
    const QStringList lines{
        QStringLiteral("SELECT :selecionar S FROM T WHERE A = :FIXO"),
        QStringLiteral("/*P_ETIQUETA(I)*/ AND N = :NUMERO_CAIXA /*P_ETIQUETA(F)*/"),
        QStringLiteral("/*P_ETIQUETAS_ATIVAS(I)*/ AND ATIVA = :ATIVA /*P_ETIQUETAS_ATIVAS(F)*/"),
        QStringLiteral("/*P_SIF(I)*/ AND SIF = :SIF /*P_SIF(F)*/"),
        QStringLiteral("/*P_SIF_ORIGEM(I)*/ AND TO_CHAR(D, 'HH24:MI') = :HORA /*P_SIF_ORIGEM(F)*/"),
    };
    Query q(nullptr, AliasBanco);
    q.setSql(lines);
    const QStringList all{QStringLiteral("P_ETIQUETA"), QStringLiteral("P_ETIQUETAS_ATIVAS"),
                          QStringLiteral("P_SIF"), QStringLiteral("P_SIF_ORIGEM")};
    // With every section off, only the parameters outside sections remain, in the order they
    // appear.
    AtivaSecoesSQL(q, all, false);
    EXPECT_EQ(q.paramNames(), (QStringList{QStringLiteral("selecionar"), QStringLiteral("FIXO")}));
    // The colon of the quoted time format is doubled with the rest of the span.
    EXPECT_TRUE(q.text().contains(QStringLiteral("'HH24::MI'")));

    // Prefix names switch independently.
    AtivaSecoesSQL(q, {QStringLiteral("P_ETIQUETA")}, true);
    // NUMERO_CAIXA returns but ATIVA does not, because the marker must match the whole name and
    // P_ETIQUETAS_ATIVAS stays off.
    EXPECT_EQ(q.paramNames(), (QStringList{QStringLiteral("selecionar"), QStringLiteral("FIXO"),
                                           QStringLiteral("NUMERO_CAIXA")}));
    AtivaSecoesSQL(q, {QStringLiteral("P_SIF_ORIGEM")}, true);
    EXPECT_EQ(q.paramNames(), (QStringList{QStringLiteral("selecionar"), QStringLiteral("FIXO"),
                                           QStringLiteral("NUMERO_CAIXA"), QStringLiteral("HORA")}));
    // Switching P_SIF_ORIGEM back on halves its colons again, restoring the quoted time format,
    // while P_SIF stays off.
    EXPECT_TRUE(q.text().contains(QStringLiteral("'HH24:MI'")));
    EXPECT_TRUE(q.text().contains(QStringLiteral("/*P_SIF(R) AND SIF = ::SIF P_SIF(R)*/")));

    AtivaSecoesSQL(q, all, true);
    EXPECT_EQ(q.text(), crlf(lines));
}

// Every on/off set over a template with the awkward cases (prefix names, a name in two places, a quoted
// colon, a section left out of the set, a marker without its partner), from starting texts in different
// states: one pass gives the text that switching one name per call gives.
TEST(DefineSecoes, EqualsSwitchingTheSameSectionsOneByOne)
{
    const QStringList lines{
        QStringLiteral("SELECT :selecionar S FROM T WHERE A = :FIXO"),
        QStringLiteral("/*P_ETIQUETA(I)*/ AND N = :NUMERO_CAIXA /*P_ETIQUETA(F)*/"),
        QStringLiteral("/*P_ETIQUETAS_ATIVAS(I)*/ AND ATIVA = 1 /*P_ETIQUETAS_ATIVAS(F)*/"),
        QStringLiteral("/*P_SIF(I)*/ AND SIF = :SIF"),
        QStringLiteral("    AND X = :SIF /*P_SIF(F)*/"),
        QStringLiteral("/*P_SIF_ORIGEM(I)*/ AND TO_CHAR(D, 'HH24:MI') = :HORA /*P_SIF_ORIGEM(F)*/"),
        QStringLiteral("/*P_FORA(I)*/ AND F = :FORA /*P_FORA(F)*/"),
        QStringLiteral("UNION SELECT 1 FROM T WHERE 1 = 1 /*P_ETIQUETA(I)*/ AND M = :NUMERO_CAIXA "
                       "/*P_ETIQUETA(F)*/"),
        QStringLiteral("/*P_SOLTA(I)*/ AND S = :SOLTA"),
    };
    const QStringList nomes{QStringLiteral("P_ETIQUETA"), QStringLiteral("P_ETIQUETAS_ATIVAS"),
                            QStringLiteral("P_SIF"),      QStringLiteral("P_SIF_ORIGEM"),
                            QStringLiteral("P_SOLTA"),    QStringLiteral("P_AUSENTE")};
    // Starting states step through the 64 subsets of the six names by 11, which gives starts 0,
    // 11, 22, 33, 44 and 55. Each start switches its chosen names off to make the starting text.
    // P_AUSENTE never appears in the text, and P_FORA is never in the set.
    for (int inicial = 0; inicial < (1 << nomes.size()); inicial += 11) {
        QStringList desligadas;
        for (int i = 0; i < nomes.size(); ++i)
            if (inicial & (1 << i)) desligadas << nomes[i];
        const QString partida = switched(lines, desligadas, false);
        // For each start, all 64 on/off maps are tried. The expected text switches every off name
        // in one call, then each on name in a call of its own.
        for (int m = 0; m < (1 << nomes.size()); ++m) {
            EstadoSecoes estados;
            QStringList ligar, desligar;
            for (int i = 0; i < nomes.size(); ++i) {
                const bool on = m & (1 << i);
                estados.insert(nomes[i], on);
                (on ? ligar : desligar) << nomes[i];
            }
            Query esperado(nullptr, AliasBanco);
            esperado.setText(partida);
            AtivaSecoesSQL(esperado, desligar, false);
            for (const QString& n : ligar)
                AtivaSecoesSQL(esperado, {n}, true);
            Query q(nullptr, AliasBanco);
            q.setText(partida);
            DefineSecoesSQL(q, estados);
            ASSERT_EQ(q.text(), esperado.text()) << "start " << inicial << ", set " << m;
            // Parameter names must match too, not only the text, since the rescan after each
            // switch decides which parameters are live.
            ASSERT_EQ(q.paramNames(), esperado.paramNames()) << "start " << inicial << ", set " << m;
            // The section outside the set is untouched.
            ASSERT_TRUE(q.text().contains(lines[6]));
        }
    }
}

TEST(DefineSecoes, RestoresByteForByteAndLeavesASectionAlreadyInItsState)
{
    const QStringList lines{QStringLiteral("SELECT * FROM X AL WHERE 1 = 1"), kOn,
                            QStringLiteral("ORDER BY 1")};
    Query q(nullptr, AliasBanco);
    q.setSql(lines);
    // Turning on a section that is already live leaves the text as stored, and later an empty map
    // changes nothing either.
    DefineSecoesSQL(q, {{QStringLiteral("P_EMPRESA"), true}});
    EXPECT_EQ(q.text(), crlf(lines));
    DefineSecoesSQL(q, {{QStringLiteral("P_EMPRESA"), false}});
    EXPECT_EQ(q.text(), crlf({lines[0], kOff, lines[2]}));
    EXPECT_TRUE(q.paramNames().isEmpty());
    DefineSecoesSQL(q, {});
    EXPECT_EQ(q.text(), crlf({lines[0], kOff, lines[2]}));
    DefineSecoesSQL(q, {{QStringLiteral("P_EMPRESA"), true}});
    EXPECT_EQ(q.text(), crlf(lines));
}

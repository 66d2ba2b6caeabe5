#include <data/U_PesquisaSQL.h>

#include <platform/core/Exception.h>

namespace PesquisaSQL {

namespace {

// A column name as a quoted identifier: the names come from the caller's aliases, blanks and accents
// included.
QString Identificador(QString nome)
{
    return QLatin1Char('"') + nome.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString Literal(QString texto)
{
    return QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A LIKE comparison in which % and _ keep their wildcard meaning and everything else stands for
// itself. PostgreSQL takes a backslash as LIKE's escape unless told otherwise, while SQLite and the
// production server take it as a plain character; naming it as the escape and doubling it makes it
// plain on every engine.
QString Like(QString padrao)
{
    if (!padrao.contains(QLatin1Char('\\'))) return QStringLiteral("LIKE ") + Literal(padrao);
    padrao.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QStringLiteral("LIKE ") + Literal(padrao) + QStringLiteral(" ESCAPE '\\'");
}

int UltimaLinha(const QStringList& linhas, const QString& marca)
{
    // Whole-line match: a search word quoting a marker sits inside a literal of its own line.
    for (qsizetype i = linhas.size() - 1; i >= 0; --i)
        if (linhas.at(i).trimmed() == marca) return int(i);
    return -1;
}

bool EhPadrao(const QString& operador)
{
    return operador == QStringLiteral("Iniciado") || operador == QStringLiteral("Finalizado") ||
           operador == QStringLiteral("Contendo");
}

// A column that does not hold text (a code, a date) is turned into text where it meets a text function
// or LIKE: PostgreSQL has no UPPER or LIKE for numbers, and the production server converts them the same
// way without being asked.
QString ExpressaoColuna(const QString& coluna, bool colunaTexto, Caixa caixa, bool comparaTexto)
{
    const QString nome = Identificador(coluna);
    const QString comoTexto = colunaTexto ? nome : QStringLiteral("CAST(%1 AS VARCHAR)").arg(nome);
    if (caixa == Caixa::Maiusculas) return QStringLiteral("UPPER(%1)").arg(comoTexto);
    if (caixa == Caixa::Minusculas) return QStringLiteral("LOWER(%1)").arg(comoTexto);
    return comparaTexto ? comoTexto : nome;
}

} // namespace

QStringList Envolve(const QString& sql, const QString& campoOrdem)
{
    // The closing line names the inline view: PostgreSQL refuses one without a name.
    QStringList linhas{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(") PESQUISA"), ClausulaWhere,
                       ClausulaOrderBy};
    if (!campoOrdem.trimmed().isEmpty())
        linhas << QStringLiteral("ORDER BY ") + Identificador(campoOrdem.trimmed());
    return linhas;
}

QStringList ComBusca(const QStringList& linhas, const QString& coluna, bool colunaTexto, Caixa caixa,
                     const QString& operador, const QString& valor)
{
    QStringList r = linhas;
    const int where = UltimaLinha(r, ClausulaWhere);
    const int orderBy = UltimaLinha(r, ClausulaOrderBy);
    if (where < 0 || orderBy < where)
        throw platform::Exception(
            QStringLiteral("A consulta da pesquisa não tem as marcas das suas cláusulas."));
    r.erase(r.begin() + where, r.begin() + orderBy);
    QString palavra = valor;
    if (caixa == Caixa::Maiusculas)
        palavra = palavra.toUpper();
    else if (caixa == Caixa::Minusculas)
        palavra = palavra.toLower();
    const QString linha = QStringLiteral("WHERE ") +
                          ExpressaoColuna(coluna, colunaTexto, caixa, EhPadrao(operador)) + QLatin1Char(' ') +
                          Predicado(operador, palavra);
    r.insert(where, ClausulaWhere);
    r.insert(where + 1, linha);
    return r;
}

QStringList ComOrdem(const QStringList& linhas, const QString& coluna)
{
    QStringList r = linhas;
    const int orderBy = UltimaLinha(r, ClausulaOrderBy);
    if (orderBy >= 0) r.erase(r.begin() + orderBy, r.end());
    r << ClausulaOrderBy << QStringLiteral("ORDER BY ") + Identificador(coluna);
    return r;
}

QString Predicado(const QString& operador, const QString& valor)
{
    // Neither engine takes a NUL inside a statement's text: it would cut the line short.
    QString v = valor;
    v.remove(QChar(u'\0'));
    v = v.trimmed();
    const QString percent = QStringLiteral("%");
    if (operador == QStringLiteral("Contendo")) return Like(percent + v + percent);
    if (operador == QStringLiteral("Iniciado")) return Like(v + percent);
    if (operador == QStringLiteral("Finalizado")) return Like(percent + v);
    static const QStringList comparacoes{QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                         QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    if (comparacoes.contains(operador)) return operador + QLatin1Char(' ') + Literal(v);
    throw platform::Exception(QStringLiteral("Operador de pesquisa desconhecido: '%1'.").arg(operador));
}

} // namespace PesquisaSQL

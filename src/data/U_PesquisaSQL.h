#pragma once

#include <QString>
#include <QStringList>

// The lookup dialog's statements. The caller's SELECT is wrapped as an inline view; the dialog's search
// and sort then rewrite only the lines after the two markers. The search word is the one operator text
// that reaches a statement as a literal (its quotes doubled); names are quoted identifiers.
namespace PesquisaSQL {

inline const QString ClausulaWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString ClausulaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// How a column meets the search word.
enum class Caixa { Maiusculas, Minusculas, Identico };

// The caller's SELECT as an inline view with the two markers, sorted by `campoOrdem` when given.
QStringList Envolve(const QString& sql, const QString& campoOrdem);

// `linhas` with the search condition `WHERE <coluna> <operador> <valor>` in place of the last one.
// `colunaTexto` tells whether the column holds text (others are cast to text where they meet a text
// function or LIKE). Raises when the statement lacks its markers or the operator is unknown.
QStringList ComBusca(const QStringList& linhas, const QString& coluna, bool colunaTexto, Caixa caixa,
                     const QString& operador, const QString& valor);

// `linhas` sorted by `coluna` in place of the last order.
QStringList ComOrdem(const QStringList& linhas, const QString& coluna);

// The condition after the column for an operator of the dialog ("Contendo", "Iniciado", "Finalizado",
// "=", "<", "<=", ">", ">=", "<>") and the word as typed.
QString Predicado(const QString& operador, const QString& valor);

} // namespace PesquisaSQL

#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// A company's code: one integer type everywhere, from the code field to the bound parameter.
using CodigoEmpresa = int;

// Small routines several screens share. Each runs its statement on a query of its own on the alias
// "Data_Base", freed in every case.

// The company's name in capitals; "<Todas>" for a code not greater than 0; empty when unknown.
QString NomeEmpresa(CodigoEmpresa empresa);

// The first column of the first row of  SELECT <coluna> FROM <tabela> WHERE <chave> = :1 [AND (<condicao>)],
// null when nothing matches. Table, columns and condition are fixed names and numeric codes of the
// caller; the key value travels as a bound parameter.
QVariant BuscaDescricao(const QString& tabela, const QString& coluna, const QString& chave,
                        const QVariant& valor, const QString& condicao);

// The session's current company.
CodigoEmpresa EmpresaAtual();

// The database server's date and time, to the second.
QDateTime DataHoraServidor();

// Empties key list `chave` of KELDA.CLAUSULA_IN.
void LimpaClausulaIn(int chave);

// Adds a value to key list `chave`: numbers to NUMERO, dates to DATA, texts to CARACTER. Any other kind
// of value raises "Tipo de dado inválido!" before anything is sent.
void InsereClausulaIn(int chave, const QVariant& valor);

// Adds many values to key list `chave`, the same rows as adding them one by one in that order, with a few
// statements of many rows each instead of one statement per value. Raises before anything is sent when
// a value is of a kind InsereClausulaIn refuses.
void InsereClausulaIn(int chave, const QList<QVariant>& valores);

// The module's short date format: day, month, four-digit year.
inline const QString FormatoDataCurta = QStringLiteral("dd/MM/yyyy");

// A value as the module's formatting settings write it: dates "dd/mm/yyyy" (with the time when it is
// not midnight), numbers without a fraction when whole.
QString TextoValor(const QVariant& valor);

// An integer written as a numeric SQL literal: the one way a number enters a statement's text (a key of
// a fixed condition, a code in a lookup list). Operators' texts never do; they travel as bound values.
inline QString LiteralNumerico(qint64 valor)
{
    return QString::number(valor);
}

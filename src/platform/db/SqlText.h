#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// The statement text as the engines receive it, and the parameters it declares.
//
// A parameter is ":" followed by a name (letters, digits, underscore) outside quoted literals; a name
// that occurs several times is one parameter (names compare without regard to case). "::" is a literal
// colon: one ":" is sent and no parameter is declared. Comments are not recognised, on purpose: the
// template sections switched off as comments rely on their colons being doubled instead.
struct ParsedSql
{
    QStringList names;    // declared parameters, in order of first occurrence
    QString sqliteText;   // parameters as ?N (N = position in names, from 1)
    QString postgresText; // parameters as $N
};

ParsedSql parseSql(const QString& text);

} // namespace platform

#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform {

// Number masks in the classic form: '0' a required digit, '#' an optional one, ',' anywhere in the
// integer part turns on thousands grouping, '.' the decimal point; any other character is literal
// text ("Total:,0"). Separators follow the operator's locale: "###,###,##0.00" shows zero as "0,00"
// where the decimal separator is a comma.
QString formatNumber(double value, const QString& mask);

// Dates as the module shows them: "dd/mm/yyyy", with the time when `withTime`.
QString formatDate(const QDateTime& value, bool withTime = false);

// A cell value as text for display: numbers in the mask (or plainly when the mask is empty), dates
// by formatDate (with the time unless it is midnight), texts as they are.
QString formatValue(const QVariant& value, const QString& mask = {});

} // namespace platform

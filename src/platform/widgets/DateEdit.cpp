/*
 * Shows and reads a date as dd/MM/yyyy in a masked line edit; writing an invalid date clears the
 * field.
 */
#include <platform/widgets/DateEdit.h>

namespace platform {

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("00/00/0000;_"));
}

QDate DateEdit::date() const
{
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

void DateEdit::setDate(const QDate& d)
{
    if (d.isValid())
        setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    else
        clearDate();
}

bool DateEdit::isEmptyDate() const
{
    QString t = text();
    // Dropping separators, mask blanks and spaces leaves nothing when no digit was typed, whatever
    // the mask shows.
    t.remove(QLatin1Char('/')).remove(QLatin1Char('_')).remove(QLatin1Char(' '));
    return t.isEmpty();
}

void DateEdit::clearDate()
{
    clear();
}

} // namespace platform

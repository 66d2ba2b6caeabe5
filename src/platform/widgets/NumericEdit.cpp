#include <platform/widgets/NumericEdit.h>

#include <platform/i18n/Formatting.h>

#include <QDoubleValidator>
#include <QLocale>

namespace platform {

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setDecimals(0);
}

double NumericEdit::value() const
{
    QString t = text().trimmed();
    if (t.isEmpty()) return 0;
    const QLocale locale;
    t.remove(locale.groupSeparator());
    bool ok = false;
    const double v = locale.toDouble(t, &ok);
    if (ok) return v;
    const double c = QLocale::c().toDouble(t, &ok);
    return ok ? c : 0;
}

void NumericEdit::setValue(double v)
{
    QString mask = m_thousands ? QStringLiteral(",0") : QStringLiteral("0");
    if (m_decimals > 0) mask += QStringLiteral(".") + QString(m_decimals, QLatin1Char('0'));
    setText(formatNumber(v, mask));
}

void NumericEdit::setDecimals(int d)
{
    m_decimals = qMax(0, d);
    auto* validator = new QDoubleValidator(this);
    validator->setDecimals(m_decimals);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // Thousands separators typed or shown must not make the text invalid.
    setValidator(m_thousands ? nullptr : validator);
}

void NumericEdit::setThousandSeparator(bool on)
{
    m_thousands = on;
    setDecimals(m_decimals);
}

void NumericEdit::focusOutEvent(QFocusEvent* e)
{
    if (!text().trimmed().isEmpty()) setValue(value());
    QLineEdit::focusOutEvent(e);
}

} // namespace platform

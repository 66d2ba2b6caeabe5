#include <platform/widgets/NumericEdit.h>

#include <platform/core/SilentAbort.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>

#include <QLocale>
#include <QValidator>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct Leitura
{
    QValidator::State estado;
    double valor = 0;
};

// Reads a text under an edit's mask. Only ASCII digits, the locale's separators where the mask has them
// and a leading minus sign where the range allows one: the locale's own parser would also take "inf",
// "nan" and exponents, which no operator means as a code. Blanks around a text set by code are read past;
// a typed blank is not taken.
Leitura le(const NumericEdit& edit, const QString& texto, bool digitando)
{
    const QLocale locale;
    if (digitando && std::any_of(texto.begin(), texto.end(), [](QChar c) { return c.isSpace(); }))
        return {QValidator::Invalid};
    QString t = texto.trimmed();
    if (t.isEmpty()) return {QValidator::Acceptable, 0};
    bool negativo = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(locale.negativeSign())) {
        if (edit.minimum() >= 0) return {QValidator::Invalid};
        negativo = true;
        t = t.mid(t.startsWith(QLatin1Char('-')) ? 1 : locale.negativeSign().size());
    }
    QString numero;
    int casas = -1; // digits after the decimal separator; -1 before it
    for (const QChar c : std::as_const(t)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            numero += c;
            if (casas >= 0) ++casas;
        } else if (edit.thousandSeparator() && casas < 0 && QString(c) == locale.groupSeparator()) {
            continue;
        } else if (edit.decimals() > 0 && casas < 0 && QString(c) == locale.decimalPoint()) {
            numero += QLatin1Char('.');
            casas = 0;
        } else {
            return {QValidator::Invalid};
        }
    }
    if (casas > edit.decimals()) return {QValidator::Invalid};
    // A sign or a separator alone is a number not begun: it may still be typed, and it reads as an empty
    // field does.
    if (numero.isEmpty() || numero == QStringLiteral("."))
        return {digitando ? QValidator::Intermediate : QValidator::Acceptable, 0};
    bool ok = false;
    double valor = QLocale::c().toDouble(numero, &ok);
    if (!ok || !std::isfinite(valor)) return {QValidator::Invalid};
    if (negativo) valor = -valor;
    // More digits only take a number further from zero: past the range it can never come back.
    if (valor > edit.maximum() || (negativo && valor < edit.minimum())) return {QValidator::Invalid};
    if (valor < edit.minimum()) return {QValidator::Intermediate};
    return {QValidator::Acceptable, valor};
}

class NumericValidator : public QValidator
{
public:
    explicit NumericValidator(NumericEdit* edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString& input, int&) const override { return le(*m_edit, input, true).estado; }

private:
    NumericEdit* m_edit;
};

} // namespace

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumericValidator(this));
}

std::optional<double> NumericEdit::parse(const QString& text) const
{
    const Leitura l = le(*this, text, false);
    if (l.estado != QValidator::Acceptable) return std::nullopt;
    return l.valor;
}

double NumericEdit::value() const
{
    if (const std::optional<double> v = parse(text())) return *v;
    const QString mascara = QStringLiteral(",0");
    Dialogs::current().warning(
        QStringLiteral("Atenção! O valor \"%1\" não é um número aceito neste campo. "
                       "Informe um número de %2 a %3.")
            .arg(text().trimmed(), formatNumber(m_minimum, mascara), formatNumber(m_maximum, mascara)));
    abortSilently();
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
}

void NumericEdit::setThousandSeparator(bool on)
{
    m_thousands = on;
}

void NumericEdit::focusOutEvent(QFocusEvent* e)
{
    if (!text().trimmed().isEmpty())
        if (const std::optional<double> v = parse(text())) setValue(*v);
    QLineEdit::focusOutEvent(e);
}

} // namespace platform

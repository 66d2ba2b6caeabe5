#include <platform/widgets/NumericEdit.h>

#include <platform/core/SilentAbort.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>

#include <QKeyEvent>
#include <QValidator>
#include <algorithm>

namespace platform {

namespace {

struct Leitura
{
    QValidator::State estado;
    double valor = 0;
};

// Reads a text under an edit's mask, with the plant's separators (platform::readNumber). Blanks around a
// text set by code are read past; a typed blank is not taken.
Leitura le(const NumericEdit& edit, const QString& texto, bool digitando)
{
    if (digitando && std::any_of(texto.begin(), texto.end(), [](QChar c) { return c.isSpace(); }))
        return {QValidator::Invalid};
    const NumberReading r = readNumber(texto.trimmed(), edit.decimals(), edit.thousandSeparator());
    if (r.state == NumberReading::Invalid) return {QValidator::Invalid};
    if (r.negative && edit.minimum() >= 0) return {QValidator::Invalid};
    // A sign or a separator alone is a number not begun: it may still be typed, and it reads as an empty
    // field does. A group short of its digits may still be typed, but reads as no number.
    if (r.state == NumberReading::Empty)
        return {digitando && !texto.isEmpty() ? QValidator::Intermediate : QValidator::Acceptable, 0};
    if (r.state == NumberReading::Incomplete)
        return {digitando ? QValidator::Intermediate : QValidator::Invalid};
    const double valor = r.value;
    // More digits only take a number further from zero: past the range it can never come back.
    if (valor > edit.maximum() || (r.negative && valor < edit.minimum())) return {QValidator::Invalid};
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

void NumericEdit::keyPressEvent(QKeyEvent* e)
{
    // The keypad's decimal key writes the plant's decimal separator, whatever the keyboard layout
    // engraves on it: on a workstation set up in English it would type the point, which a Brazilian
    // plant reads as a thousands separator.
    if ((e->modifiers() & Qt::KeypadModifier) && (e->key() == Qt::Key_Period || e->key() == Qt::Key_Comma) &&
        m_decimals > 0 && !isReadOnly()) {
        insert(plantLocale().decimalPoint());
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void NumericEdit::focusOutEvent(QFocusEvent* e)
{
    if (!text().trimmed().isEmpty())
        if (const std::optional<double> v = parse(text())) setValue(*v);
    QLineEdit::focusOutEvent(e);
}

} // namespace platform

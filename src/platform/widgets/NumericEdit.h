#pragma once

#include <QLineEdit>

#include <optional>

namespace platform {

// A right-aligned edit for a number, read as a floating value; empty reads as 0. Shows and reads the value
// with the given decimals and, when asked, thousands grouping, in the plant's locale
// (platform::plantLocale): under Brazilian Portuguese "1.234,5" is 1234.5, on any workstation.
//
// The edit takes only what its mask allows: digits, the plant's separators where the mask has them, a
// minus sign when the range reaches below zero, and numbers within the range. A key that would make
// anything else is not taken, so "inf", "nan", exponents and numbers too large for the field never get
// typed or pasted in. The range defaults to the 32-bit integers, the widest whole numbers that every
// code column of the plant compares with on both databases (a negative code is an operator's way of
// giving no filter at all, so it stays allowed).
class NumericEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(bool thousandSeparator READ thousandSeparator WRITE setThousandSeparator)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
public:
    static constexpr double kMenorCodigo = -2147483648.0;
    static constexpr double kMaiorCodigo = 2147483647.0;

    explicit NumericEdit(QWidget* parent = nullptr);

    // The number shown. A text the mask does not allow (put there by code, never by typing) is refused
    // as an operator's input is: a warning naming the text and the range, then the silent abort, so
    // that no other number stands in for it.
    double value() const;
    void setValue(double v);
    int decimals() const { return m_decimals; }
    void setDecimals(int d);
    bool thousandSeparator() const { return m_thousands; }
    void setThousandSeparator(bool on);
    double minimum() const { return m_minimum; }
    void setMinimum(double m) { m_minimum = m; }
    double maximum() const { return m_maximum; }
    void setMaximum(double m) { m_maximum = m; }

    // The number a text stands for under this edit's mask and range: empty is 0; none when the text is
    // not such a number.
    std::optional<double> parse(const QString& text) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int m_decimals = 0;
    bool m_thousands = false;
    double m_minimum = kMenorCodigo;
    double m_maximum = kMaiorCodigo;
};

} // namespace platform

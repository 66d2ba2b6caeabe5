#pragma once

#include <QLineEdit>

namespace platform {

// A right-aligned edit for a number, read as a floating value; empty reads as 0. Shows the value with
// the given decimals and, when asked, the locale's thousands separator.
class NumericEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(bool thousandSeparator READ thousandSeparator WRITE setThousandSeparator)
public:
    explicit NumericEdit(QWidget* parent = nullptr);

    double value() const;
    void setValue(double v);
    int decimals() const { return m_decimals; }
    void setDecimals(int d);
    bool thousandSeparator() const { return m_thousands; }
    void setThousandSeparator(bool on);

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    int m_decimals = 0;
    bool m_thousands = false;
};

} // namespace platform

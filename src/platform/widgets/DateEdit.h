#pragma once

#include <QDate>
#include <QLineEdit>

namespace platform {

// A masked date edit without time ("dd/mm/yyyy"); empty reads as no date.
class DateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    // The date typed; invalid when the field is empty or not a real date.
    QDate date() const;
    void setDate(const QDate& d);
    bool isEmptyDate() const;
    void clearDate();
};

} // namespace platform

#pragma once

#include <QDialog>

// The frame every screen of the module derives from.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);
};

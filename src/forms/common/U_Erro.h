#pragma once

#include <QDialog>
#include <exception>

// The module's error dialog: every exception that escapes an event handler ends here.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* owner = nullptr);
    void Translate(const std::exception& e);
};

extern TF_Erro* F_Erro;

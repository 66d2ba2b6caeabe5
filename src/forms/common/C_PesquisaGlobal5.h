#pragma once

#include <QDialog>

// The code lookup dialog every lookup button of the module reuses.
class TF_PesquisaGlobal5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

#pragma once

#include <C_Form5.h>

// The quality-control screen "Controle de Qualidade".
class TF_BloqueioProducao : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_BloqueioProducao(QWidget* owner = nullptr);
};

extern TF_BloqueioProducao* F_BloqueioProducao;

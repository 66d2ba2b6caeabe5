#pragma once

#include "C_Form5.h"

#include <Query.h>

#include <QString>

// The accounting inconsistencies of a failed online accounting, with a printable report.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);

    platform::Query* Q_Inconsistencia;
    QString sEmpresaContabil;
    QString sPeriodoContabil;
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

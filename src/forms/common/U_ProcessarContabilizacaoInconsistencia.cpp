#include "U_ProcessarContabilizacaoInconsistencia.h"

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner), Q_Inconsistencia(new platform::Query(this))
{
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    Q_Inconsistencia->setSql({QStringLiteral("select i.*, SUBSTR(i.descricao_erro, 1, 250) DESCRICAO"),
                              QStringLiteral("from kelda_fis.inconsistencia_contabilizacao i"),
                              QStringLiteral("order by i.data, i.especie")});
}

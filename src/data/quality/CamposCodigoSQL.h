#pragma once

#include <data/DescricaoCodigo.h>
#include <data/quality/TiposQualidade.h>

#include <QString>
#include <optional>

// The description and lookup list queries of the quality screen's and its dialogs' code fields.
//
// A description runs on "Data_Base" with the operator's code as a bound parameter and gives nothing when
// no row matches. A lookup list is the SELECT the code lookup dialog wraps and shows; what enters its
// text are fixed letters and numeric literals only.
namespace CamposCodigoSQL {

// The block dialog's responsible sector: active sectors by CODIGO_SETOR; keeps ID_SETOR_INDUSTRIA.
std::optional<DescricaoCodigo> SetorAtivo(qint64 codigo);
QString ListaSetoresAtivos();

// The block dialog's motive: active motives of the operation's kind by CODIGO_MOTIVO_BLOQUEIO; keeps
// ID_MOTIVO_BLOQUEIO.
std::optional<DescricaoCodigo> MotivoAtivo(Operacao tipo, qint64 codigo);
QString ListaMotivosAtivos(Operacao tipo);

} // namespace CamposCodigoSQL

#pragma once

#include <forms/common/C_Form5.h>
#include <platform/db/Query.h>
#include <platform/grid/ResultGrid.h>

#include <QDateTime>

// "Detalhes Rastreabilidade": where the meat of one label came from, by slaughter day, reception or lot,
// origin and weight.
class TF_ConsultaEtiquetaDetalhe : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ConsultaEtiquetaDetalhe(QWidget* owner = nullptr);

    platform::ResultGrid* Grid_Detalhe;
    platform::Query* Q_LoteEntradaDetalhe;

    // Reads the label's origins and shows them modally; without any, warns "Etiqueta informada não possui
    // detalhes!" and shows nothing.
    void exibirDetalhes(qint64 idLoteEntrada, const QDateTime& dataAbate);
};

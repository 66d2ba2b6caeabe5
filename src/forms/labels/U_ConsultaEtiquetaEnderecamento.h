#pragma once

#include <forms/common/C_Form5.h>
#include <platform/db/Query.h>
#include <platform/grid/ResultGrid.h>

// "Movimentação de Endereçamento": every cold-room address a box has occupied, with entry and exit.
class TF_ConsultaEtiquetaEnderecamento : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ConsultaEtiquetaEnderecamento(QWidget* owner = nullptr);

    platform::ResultGrid* Grid_Enderecamento;
    platform::Query* Q_Enderecamento;

    // Reads the addressing history of the label row; the caller shows the dialog when it has rows.
    void Abre(qint64 idLoteEntrada);
};

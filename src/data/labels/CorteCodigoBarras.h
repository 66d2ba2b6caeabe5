#pragma once

#include <QString>
#include <optional>

// Where a field sits in a scanned code: its first character (1 = the code's first) and its length.
struct ItemLeiaute
{
    int posicao = 0;
    int digitos = 0;
};

// The plant's barcode layout for one code length: the label number and the factory code, when the
// layout has them (the first of each kind by position).
struct LeiauteCodigoBarras
{
    std::optional<ItemLeiaute> numeroCaixa;
    std::optional<ItemLeiaute> codigoFabrica;
};

// Cuts the label number out of a scanned code (blanks around it do not count). When the company prints
// its factory code on the labels, the number runs on over it: its length grows by the factory code's
// digits from the same start. A layout without a label number gives an empty number (nothing is found by
// it); a code too short for the piece gives none ("Código de barra inválido !").
std::optional<QString> CortaNumeroCaixa(const QString& codigo, const LeiauteCodigoBarras& leiaute,
                                        bool imprimeCodigoFabrica);

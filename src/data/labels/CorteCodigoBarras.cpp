/*
 * Cuts the label number out of a trimmed scanned code, using the layout's 1-based start and
 * length.
 */
#include <data/labels/CorteCodigoBarras.h>

#include <algorithm>

std::optional<QString> CortaNumeroCaixa(const QString& codigo, const LeiauteCodigoBarras& leiaute,
                                        bool imprimeCodigoFabrica)
{
    const QString texto = codigo.trimmed();
    int digitos = leiaute.numeroCaixa ? leiaute.numeroCaixa->digitos : 0;
    const int inicio = std::max(1, leiaute.numeroCaixa ? leiaute.numeroCaixa->posicao : 0);
    if (imprimeCodigoFabrica && leiaute.codigoFabrica) digitos += leiaute.codigoFabrica->digitos;
    // Start 3 with 6 digits, plus a printed 3-digit factory code, gives mid(2, 9), which is
    // characters 3 to 11. A code that ends early yields fewer characters and so no number.
    const QString pedaco = texto.mid(inicio - 1, digitos);
    if (pedaco.size() < digitos) return std::nullopt;
    return pedaco;
}

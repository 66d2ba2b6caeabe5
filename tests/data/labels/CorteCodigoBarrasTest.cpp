// Cutting the label number out of a scanned code by the plant's barcode layout.
#include <data/labels/CorteCodigoBarras.h>

#include <gtest/gtest.h>

TEST(CortaNumeroCaixa, ByTheLayoutOfTheCodesLength)
{
    // Positions are 1-based starting characters, and the second value is the digit count.
    const ItemLeiaute numero{4, 9};
    const ItemLeiaute fabrica{1, 3};
    struct Caso
    {
        const char* nome;
        const char* codigo;
        LeiauteCodigoBarras leiaute;
        bool imprimeFabrica;
        std::optional<QString> esperado;
    };
    // There are three outcomes: the cut text, an empty QString when the layout has no number item,
    // and nullopt when the code cannot be cut. In the first case the surrounding spaces are
    // dropped, and characters 4 to 12 of 1234567890123 give 456789012.
    const Caso casos[] = {
        {"characters 4 to 12", " 1234567890123 ", {numero, fabrica}, false, QStringLiteral("456789012")},
        {"the number runs on over the factory code", "1234567890123", {numero, fabrica}, true, std::nullopt},
        {"factory code printed, layout without one",
         "1234567890123",
         {numero, std::nullopt},
         true,
         QStringLiteral("456789012")},
        {"no label number in the layout", "1234567890123", {std::nullopt, fabrica}, false, QString()},
        {"code shorter than the layout", "12345", {numero, std::nullopt}, false, std::nullopt},
        {"a start below 1 counts as 1",
         "ABCDEFGHI",
         {ItemLeiaute{0, 9}, std::nullopt},
         false,
         QStringLiteral("ABCDEFGHI")},
    };
    // The case name goes into the failure message, so a failing row names itself.
    for (const Caso& c : casos)
        EXPECT_EQ(CortaNumeroCaixa(QString::fromLatin1(c.codigo), c.leiaute, c.imprimeFabrica), c.esperado)
            << c.nome;
}

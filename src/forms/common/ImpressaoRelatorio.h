#pragma once

#include <QString>

namespace platform {
class BandedReport;
class ReportBand;
} // namespace platform

// The PDF file a report is saved to: the save dialog titled `titulo` (".pdf" added when the operator
// typed no extension) and the overwrite question when the file exists. Empty when the operator cancels
// either.
QString EscolheArquivoPdf(const QString& titulo);

// Prints the report on the system's default printer, else on the first printer there is, without asking.
// No printer, or one that refuses the job, raises a message that says so.
void ImprimeNaImpressoraPadrao(platform::BandedReport& relatorio);

// The module's report footer: a rule `largura` millimetres long, the maker's line, the issue date and the
// page number, in Arial 9.
void RodapeRelatorio(platform::ReportBand& rodape, double largura);

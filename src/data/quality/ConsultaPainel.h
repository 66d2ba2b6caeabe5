#pragma once

// The open-holds panel of the quality-control screen ("Painel"): the company's open production and return
// holds grouped by kind, sector and motive, with their labels, weight and age.
#include <data/quality/TiposQualidade.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace platform {
class Query;
}

// A hold is open while labels are still blocked under its record: a label flagged blocked, not cancelled,
// whose latest block operation (the history row with the greatest DATA_OPERACAO, the greater key breaking
// a tie within a second) is a block row of that record. Closed production records hold none, and a return
// record released in part still holds the labels not released yet. Each label counts once, under the
// sector and motive of the block row that holds it (the record itself carries the release's once released).
//
// A hold's age is the server's time minus the record's DATA_BLOQUEIO, and its band:
//   1 "Até 1 dia":      age <= 1 day (a block dated after the server's time, a clock set back, counts here)
//   2 "1 a 3 dias":     1 day < age <= 3 days
//   3 "3 a 7 dias":     3 days < age <= 7 days
//   4 "Mais de 7 dias": age > 7 days
// so that a block made exactly 1, 3 or 7 days before falls in the younger band.
namespace FaixaIdade {
inline constexpr int Quantidade = 4;
// The band's upper edge in days (the last band has none).
inline constexpr int LimiteDias[Quantidade - 1] = {1, 3, 7};
// The band's caption, 1 to 4, as the grid's columns and the chart's axis show it.
QString Titulo(int faixa);
} // namespace FaixaIdade

// The kind of a hold (TIPO_BLOQUEIO): production, or made from a customer return's occurrence report.
enum class TipoBloqueio { Producao = 0, Devolucao = 1 };

struct FiltroPainel
{
    CodigoEmpresa empresa = 0;
    QDateTime agora; // the server's time the ages are counted from (DataHoraServidor)
};

// The statement: one row per kind, sector and motive, ordered by kind, sector code and motive code, with
// TIPO_BLOQUEIO, DESCRICAO_TIPO, ID_SETOR_INDUSTRIA, CODIGO_SETOR, DESCRICAO_SETOR, ID_MOTIVO_BLOQUEIO,
// CODIGO_MOTIVO_BLOQUEIO, DESCRICAO_MOTIVO, QTDE_BLOQUEIOS (records), QTDE_ETIQUETAS, PESO_ETIQUETAS,
// DATA_MAIS_ANTIGA (the oldest record's block date), and per band n (1 to 4) QTDE_FAIXA_n and PESO_FAIXA_n.
// Parameters CODIGO_EMPRESA and AGORA; only companies the user may work with.
QStringList ConsultaPainelSQL();

// Installs the statement when the query holds none and binds the filter.
void PreparaConsultaPainel(platform::Query& query, const FiltroPainel& filtro);

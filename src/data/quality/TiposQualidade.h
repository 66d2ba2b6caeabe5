#pragma once

#include <data/U_Rotinas.h> // CodigoEmpresa

#include <QDate>

// The values the quality-control screen, its dialogs and its data wing hand each other, each with one
// type from the widget to the bound parameter.

// What a block dialog writes. The letters "B" and "D" exist only where the database keeps them (the
// kind of a motive).
enum class Operacao { Bloqueio, Desbloqueio };

// The database's letter for an operation: "B" or "D".
inline const char* LetraOperacao(Operacao op)
{
    return op == Operacao::Bloqueio ? "B" : "D";
}

// The key lists of KELDA.CLAUSULA_IN that carry a selection to the writes.
namespace ListaChaves {
inline constexpr int Etiquetas = 1;          // labels to block or release
inline constexpr int Registros = 9;          // block records to release
inline constexpr int EtiquetasParciais = 10; // labels of a return record to release
inline constexpr int Atualizacao = 11;       // labels whose rows a grid reads again after a write
} // namespace ListaChaves

// The screen's three result grids.
enum class Grade { Etiquetas = 0, Documentos = 1, Devolucoes = 2 };

// How a selection bar marks the rows of its grid.
enum class Marcacao { Todos = 0, Nenhum = 1, Inverter = 2 };

// A date range of a search filter. Given only with both ends; the search checks the order of the ends
// before it fills the range.
struct Periodo
{
    QDate inicio;
    QDate fim;
    bool informado() const { return inicio.isValid() && fim.isValid(); }
};

// The block situation a labels search lists (the items of "Situação", bound as their index).
enum class SituacaoBloqueio { Desbloqueados = 0, Bloqueados = 1, Todos = 2 };

// How the documents and returns searches compare the document number (bound as the value): a caption
// that is none of the four lists nothing, no document applies no condition.
enum class ComparacaoDocumento {
    Invalida = -1,
    Contendo = 0,
    Iniciado = 1,
    Finalizado = 2,
    Igual = 3,
    Nenhuma = 4
};

// The analysis situation the returns search lists (the items of its radio group, bound as the index).
enum class SituacaoDevolucao { Pendente = 0, Analisado = 1, Todos = 2 };

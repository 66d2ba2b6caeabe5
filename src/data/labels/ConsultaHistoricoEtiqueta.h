#pragma once

// The operation history of one label number (`Q_Operacoes`): every event that happened to the current and
// the reversed rows of the number, one row per event, newest first.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace platform {
class Query;
}

// Colour class of a status: 0 green (the label is usable), 1 red (blocked, reversed, excluded, cancelled),
// anything else grey (it left the plant or was used up).
enum CorStatusEvento : int { CorVerde = 0, CorVermelha = 1, CorCinza = 2 };

// One event of the history as the panel grid shows it.
struct EventoEtiqueta
{
    int sequencia = 0;             // SEQUENCIA_OPERACAO: 1 for the oldest event
    QString operacao;              // the title
    QDateTime data;                // invalid when the source has no date
    std::array<QString, 6> linhas; // LINHA_1 ... LINHA_6, dates already written out
    qint64 idLoteEntrada = 0;
    QString status;
    int cor = CorVerde;
};

// The query template. Parameter numero_caixa (text); every branch reads it, all take the one value.
//
// Output columns: ID_LOTE_ENTRADA, OPERACAO, DATA_OPERACAO, LINHA_1 ... LINHA_6, DATA_LINHA_5,
// DATA_LINHA_6, STATUS, COR, SEQUENCIA_OPERACAO. A line that ends in a date and time ("Data
// Cancelamento: ", "Data Movimentação: ") holds only its caption; the date comes unformatted in
// DATA_LINHA_5 or DATA_LINHA_6 so that the program writes it in the plant's format (LinhaHistorico).
//
// Identical events (same label row, title, date, lines, status and colour) show once. Events are numbered
// from the oldest: undated ones first, then by date, label row, the stage of the label's life the kind of
// event belongs to, and the id of the row the event comes from, so that two events of the same second
// always come out in the same order and the newest event (which gives the status) never changes between
// runs or backends.
QStringList ConsultaHistoricoEtiquetaSQL();

// Installs the template when the query holds no SQL and binds the label number (trimmed).
void PreparaConsultaHistorico(platform::Query& query, const QString& numeroCaixa);

// Line n (1 to 6) of a row of the open history query, with its date written "dd/mm/yyyy hh:mm:ss" when the
// line carries one. A line of one blank or null is returned as it is.
QString LinhaHistorico(const platform::Query& query, int row, int n);

// The event in a row of the open history query.
EventoEtiqueta EventoHistorico(const platform::Query& query, int row);

// The colour of the status panel: COR of the first row (the newest event), green without rows.
int CorHistorico(const platform::Query& query);

// Runs the history of a label number on the module's database alias.
QList<EventoEtiqueta> HistoricoEtiqueta(const QString& numeroCaixa);

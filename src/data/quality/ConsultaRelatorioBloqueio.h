#pragma once

// The reads of the hold report: one block record's facts and every label it held, each with what became
// of it under that record.
#include <data/U_Rotinas.h> // CodigoEmpresa

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// How a block record was made and, once closed, how it was closed. Sector and motive are the blocking
// ones even after the release, which overwrites the record's own with the unblocking ones: they are read
// from the record's first block row in the history. Captions are "code description".
struct CabecalhoRelatorioBloqueio
{
    qint64 id = 0;
    CodigoEmpresa empresa = 0;
    QString documento;
    QString setor;
    QString motivo;
    QString observacao;
    QString usuarioBloqueio;
    QDateTime dataBloqueio;
    // Set when the record is closed.
    QDateTime dataDesbloqueio;
    QString usuarioDesbloqueio;
    QString setorDesbloqueio;
    QString motivoDesbloqueio;
    QString parecerDesbloqueio;
    bool liberado() const { return dataDesbloqueio.isValid(); }
};

// A label the record held. Released when, after the record's latest block row for the label, the label
// has an unblock row (of this record, or a single-label release): the earliest such row tells who
// released it, when, under which motive and with which opinion.
struct EtiquetaRelatorioBloqueio
{
    qint64 id = 0;
    QString numeroCaixa;
    qint64 codigoProduto = 0;
    QString descricaoProduto;
    double peso = 0;
    QDateTime dataProducao;
    QDateTime dataAbate;
    bool liberada = false;
    QString usuarioLiberacao;
    QDateTime dataLiberacao;
    QString motivoLiberacao;
    QString parecer;
};

// The record's facts; none when the record does not exist or belongs to a company the user may not
// work with.
std::optional<CabecalhoRelatorioBloqueio> LeCabecalhoRelatorioBloqueio(qint64 idBloqueio);

// Every label with a block row of the record, once, in the order of product, production date and id.
QList<EtiquetaRelatorioBloqueio> LeEtiquetasRelatorioBloqueio(qint64 idBloqueio);

// The statements behind the two reads (parameter ID_BLOQUEIO_LOTE_ENTRADA).
QStringList ConsultaCabecalhoRelatorioBloqueioSQL();
QStringList ConsultaEtiquetasRelatorioBloqueioSQL();

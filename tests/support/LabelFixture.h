#pragma once

#include <tests/support/TestPlant.h>

#include <QDateTime>
#include <QString>
#include <QVariant>

// Builds the rows production labels need on a test plant, through TestPlant::sql, with sensible
// defaults, so that each test states only what matters to it.
//
// A new fixture holds company 1 (SIF 1234, permitted to the session's user), its stock location 10,
// product 500 and the active production line 7 of company 1. Rows a label refers to (product,
// pallet, room, orders, receipts, lines) are created on first use with the id given.
class LabelFixture
{
public:
    explicit LabelFixture(TestPlant& plant);

    // ----- catalogue -----------------------------------------------------------------------------
    void empresa(int codigo, const QString& razao = {}, const QVariant& sif = QStringLiteral("1234"));
    void almoxarifado(int codigo, int empresa = 1, const QString& nome = {});
    // Returns SEQUENCIAL_PRODUTO; an existing code returns its row.
    qint64 produto(int codigo, const QString& descricao = {});
    void linha(int id, int empresa = 1, const QString& descricao = {}, const QVariant& sif = {},
               int ativa = 1);
    void pallet(int id, const QDateTime& abertura = QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    // A cold room whose id and code are both `codigo`.
    void camara(int codigo, const QString& descricao = {});
    void endereco(int id, const QString& descricao = {}, const QVariant& camara = {});
    void ordemProducao(int id, const QString& descricao = {});
    void ordemVenda(int id, const QVariant& destino = {}, int empresa = 1);
    void destino(int id, const QString& sigla, const QString& descricao = {},
                 const QString& tipo = QStringLiteral("D"), int ativo = 1);
    void recepcao(int id, int empresa = 1, const QString& fornecedor = QStringLiteral("FORNECEDOR TESTE"));
    // An origin trace (KELDA_PCP.RECEPCAO_ITEM_RASTREADO) of receiving order `recepcao`.
    void rastreio(int id, int recepcao, const QString& documento, const QString& lote, const QString& sif);
    void boletim(int id, int empresa = 1);
    // Return id of the sector / motive (ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO).
    qint64 setor(int codigo, const QString& descricao, const QVariant& ativo = 1);
    qint64 motivo(int codigo, const QString& descricao, const QString& tipo = QStringLiteral("B"),
                  const QVariant& ativo = 1);
    // KELDA_VEN.PARAMETROS.ATIVA_BLOQUEIO_DEVOLUCAO of the company (null stores a null switch).
    void ativaBloqueioDevolucao(int empresa, const QVariant& valor);

    // Items a label points to; each made with the rows above it.
    qint64 itemRecepcao(int recepcao = 900);
    qint64 itemLoteDevolucao(int boletim);
    qint64 itemPedidoLote();

    // ----- labels --------------------------------------------------------------------------------
    struct Etiqueta
    {
        QString numero;    // empty: "CX" followed by the label id
        int produto = 500; // CODIGO_PRODUTO
        int almoxarifado = 10;
        QVariant linha = 7; // null: no production line
        int expedido = 0;
        int cancelado = 0;
        QVariant bloqueado = 0; // the flag as stored (null allowed)
        QVariant liberadoSaida = 0;
        QVariant itemRecepcao;      // ID_ITEM_RECEPCAO_PRODUTO
        QVariant itemLoteDevolucao; // ID_ITEM_LOTE_DEVOLUCAO
        QVariant itemPedidoLote;    // ID_ITEM_PEDIDO_LOTE
        QVariant pallet;
        QVariant camara; // ID_CAMARA (= room code here)
        QVariant endereco;
        QVariant ordemProducao; // ID_TABELA_PCP
        QVariant ordemVenda;
        QVariant recepcaoOrigem; // ID_RECEPCAO_ORIGEM
        QVariant rastreioOrigem; // ID_RASTREIO_ORIGEM
        QVariant codigoSif;
        QDateTime producao = QDateTime(QDate(2024, 3, 10), QTime(0, 0));
        QVariant abate = QDateTime(QDate(2024, 3, 8), QTime(0, 0));
        double peso = 10.5;
    };
    // Returns ID_LOTE_ENTRADA.
    qint64 etiqueta(const Etiqueta& e);
    qint64 etiqueta();

    // ----- blocks --------------------------------------------------------------------------------
    struct Bloqueio
    {
        QDateTime data = QDateTime(QDate(2024, 3, 12), QTime(9, 0));
        QString documento; // NUMERO_DOCUMENTO, empty: null
        QVariant boletim;  // ID_BOLETIM_OCORRENCIA_DEV of a return block
        QVariant setor;    // ID_SETOR_INDUSTRIA
        QVariant motivo;   // ID_MOTIVO_BLOQUEIO
        QString usuario = QStringLiteral("QUALIDADE");
        int empresa = 1;
    };
    // A block record with one history row (BLOQUEADO 1) per label, and the labels' flag set to 1.
    // Returns ID_BLOQUEIO_LOTE_ENTRADA.
    qint64 bloqueia(const QList<qint64>& lotes, const Bloqueio& b);
    qint64 bloqueia(const QList<qint64>& lotes);
    // An unblock history row of block `bloqueio` for the label, and the label's flag set to 0.
    void desbloqueia(qint64 lote, qint64 bloqueio, const QDateTime& data);
    // A deboning weighing that consumed the label.
    void pesagemDesossa(qint64 lote);

    // ----- faults ----------------------------------------------------------------------------------
    // From now on the history refuses a new row once it holds `limite` rows ("falha provocada"), in the
    // middle of a statement that inserts several; until falhaHistoricoDesfeita.
    void falhaHistoricoAPartirDe(qint64 limite);
    void falhaHistoricoDesfeita();

private:
    bool existe(const QString& tabela, const QString& chave, const QVariant& valor);
    qint64 proximo();

    TestPlant& m_plant;
    qint64 m_id = 5000;
};

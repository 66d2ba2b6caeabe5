#pragma once

#include <data/DescricaoCodigo.h>
#include <data/quality/TiposQualidade.h>

#include <QDateTime>
#include <QString>
#include <optional>

// The description and lookup list queries of the quality screen's and its dialogs' code fields.
//
// A description runs on "Data_Base" with the operator's code as a bound parameter and gives nothing when
// no row matches. A lookup list is the SELECT the code lookup dialog wraps and shows; what enters its
// text are fixed letters and numeric literals only. A list of a company's rows lists only rows of companies
// the user may work with; a company of 0 restricts to those.
namespace CamposCodigoSQL {

// ----- the block dialog and the documents tab ----------------------------------------------------

// The block dialog's responsible sector: active sectors by CODIGO_SETOR; keeps ID_SETOR_INDUSTRIA.
std::optional<DescricaoCodigo> SetorAtivo(qint64 codigo);
QString ListaSetoresAtivos();

// The block dialog's motive: active motives of the operation's kind by CODIGO_MOTIVO_BLOQUEIO; keeps
// ID_MOTIVO_BLOQUEIO.
std::optional<DescricaoCodigo> MotivoAtivo(Operacao tipo, qint64 codigo);
QString ListaMotivosAtivos(Operacao tipo);

// A sector by CODIGO_SETOR whatever its state, for a rule that tells an unknown sector from an inactive
// one.
struct Setor
{
    QString descricao;
    qint64 id = 0;
    bool ativo = false; // a missing flag reads as inactive
};
std::optional<Setor> SetorCadastrado(qint64 codigo);

// A motive by CODIGO_MOTIVO_BLOQUEIO whatever its state and kind.
struct Motivo
{
    QString descricao;
    qint64 id = 0;
    bool ativo = false;           // a missing flag reads as inactive
    std::optional<Operacao> tipo; // none: a kind that is neither block nor release
};
std::optional<Motivo> MotivoCadastrado(qint64 codigo);

// ----- the screen's company bar and labels tab ---------------------------------------------------

// The company's name (`Razao_Social` of KELDA_FIS.Empresa).
std::optional<QString> RazaoSocialEmpresa(CodigoEmpresa empresa);
// The companies the operator may see, with the added row 0 "<Todas>", by code.
QString ListaEmpresas();

// A stock location of the company (`NOME` of KELDA_MAT.V_ALMOXARIFADO).
std::optional<QString> NomeAlmoxarifado(CodigoEmpresa empresa, qint64 almoxarifado);
QString ListaAlmoxarifados(CodigoEmpresa empresa);

// A production line, a production order (their `descricao`).
std::optional<QString> DescricaoLinhaProducao(qint64 linha);
std::optional<QString> DescricaoOrdemProducao(qint64 ordem);
// Active lines, and orders, of the permitted companies; of `empresa` only when it is not 0.
QString ListaLinhasProducao(CodigoEmpresa empresa);
QString ListaOrdensProducao(CodigoEmpresa empresa);

// The common rule's descriptions: one row, its DESCRICAO column.
std::optional<DescricaoCodigo> Produto(qint64 codigo);
std::optional<DescricaoCodigo> Camara(qint64 codigo);
std::optional<DescricaoCodigo> Endereco(qint64 codigo);
std::optional<DescricaoCodigo> Pallet(qint64 codigo);
std::optional<DescricaoCodigo> Destino(qint64 codigo);
std::optional<DescricaoCodigo> OrdemVenda(CodigoEmpresa empresa, qint64 codigo);
std::optional<DescricaoCodigo> Recepcao(qint64 codigo);
std::optional<DescricaoCodigo> Boletim(qint64 codigo);

QString ListaProdutos();
QString ListaCamaras();
// Addresses of the company's stock locations; of the room `camara` only when it is above 0.
QString ListaEnderecos(CodigoEmpresa empresa, qint64 camara);
QString ListaPallets();
QString ListaDestinos();
QString ListaOrdensVenda(CodigoEmpresa empresa);
QString ListaRecepcoes(CodigoEmpresa empresa);
QString ListaBoletins();

// The origin-trace lists: the same traced receipt items, led and ordered by the column the field holds.
enum class ColunaRastreio { Rastreio, Documento, SIF, Lote };
// Items of the company's receipts; of the receipt `ordemRecebimento` only when it is above 0.
QString ListaRastreioOrigem(ColunaRastreio coluna, CodigoEmpresa empresa, qint64 ordemRecebimento);

// ----- the returns tab ---------------------------------------------------------------------------

// An order with its first occurrence report (none when it has none).
struct PedidoDevolucao
{
    std::optional<qint64> boletim;
    QDateTime emissao;
};
std::optional<PedidoDevolucao> PedidoComBoletim(qint64 pedido);
// Orders with a report; with the report `boletim` when it is not 0.
QString ListaPedidosDevolucao(qint64 boletim);

// An occurrence report: its order, "Pedido: <order> - Integral|Parcial", whether it makes a physical
// return.
struct BoletimDevolucao
{
    std::optional<qint64> pedido;
    QString descricao;
    bool recepcaoFisica = false;
};
std::optional<BoletimDevolucao> BoletimDeDevolucao(qint64 boletim);
// Physical-return reports with a return lot; of the order `pedido` when it is not 0.
QString ListaBoletinsDevolucao(qint64 pedido);

} // namespace CamposCodigoSQL

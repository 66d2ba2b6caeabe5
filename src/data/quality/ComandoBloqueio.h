#pragma once

#include <data/quality/TiposQualidade.h>
#include <platform/core/Exception.h>

#include <QList>
#include <QString>

#include <functional>

namespace platform {
class ResultSet;
class Session;
} // namespace platform

// What a block write does: block labels, release labels one by one (labels tab), release block records
// with the labels they still hold (documents and returns tabs), release one open record with its labels
// (the document detail), or release some of the labels a return record still holds (the return detail).
enum class OperacaoBloqueio {
    Bloqueio,
    DesbloqueioEtiquetas,
    LiberacaoRegistros,
    LiberacaoDocumento,
    LiberacaoParcial
};

// The kind of motive an operation takes: block motives for a block, unblock motives otherwise.
inline Operacao TipoMotivo(OperacaoBloqueio op)
{
    return op == OperacaoBloqueio::Bloqueio ? Operacao::Bloqueio : Operacao::Desbloqueio;
}

// The dialog's input, each value in the type it has from the widget to the bound parameter.
struct EntradaBloqueio
{
    OperacaoBloqueio operacao = OperacaoBloqueio::Bloqueio;
    CodigoEmpresa empresa = 0;
    qint64 setor = 0;     // ID_SETOR_INDUSTRIA: the blocking or unblocking sector
    qint64 motivo = 0;    // ID_MOTIVO_BLOQUEIO: a motive of the operation's kind
    QString documento;    // as typed; empty when releasing labels one by one
    QString observacao;   // the observation of a block, the opinion of a release, as typed
    QList<qint64> chaves; // the ticked labels, or the ticked block records when releasing records
    qint64 registro = 0;  // the block record a detail dialog releases (document or partial release)
};

// What the write did.
struct ResultadoBloqueio
{
    qint64 selecionadas = 0; // labels handed over (blocks and releases by label), without repeats
    qint64 gravadas = 0;     // labels blocked or released: one history row each
    qint64 ignoradas = 0;    // labels handed over that another operator took or moved meanwhile
    // The block record a block wrote, or that a detail dialog's release closed or updated (0: none: every
    // label was taken meanwhile, the document was released meanwhile, or no marked label was left).
    qint64 registro = 0;
    // Block records a release closed (releases of records and of a document); one closed meanwhile by
    // another operator is not counted.
    qint64 registrosFechados = 0;
};

// The block dialog's write. It takes the plant-wide write lock, fills the session's key list with the
// keys and runs the set-based statements, all in one transaction on the session it is given; any failure,
// also in opening the transaction, rolls back the whole and reaches the caller as the exception. A write
// that touches a company the user may not work with (a listed label's, a listed record's, a new
// record's) is refused inside the transaction, once the keys are listed, with EmpresaNaoPermitida
// naming the smallest such company. Every write belongs to a company: one without (a code of 0 or less)
// is refused before anything is written.
class ComandoBloqueio
{
public:
    explicit ComandoBloqueio(platform::Session& sessao) : m_sessao(sessao) {}
    ResultadoBloqueio executa(const EntradaBloqueio& entrada);

private:
    platform::Session& m_sessao;
};

// What `leitura` reads on the session while key list `lista` holds `chaves` and nothing else: the list is
// written in a transaction that is rolled back after the read, so that it never outlives it.
platform::ResultSet LeComListaChaves(platform::Session& sessao, int lista, const QList<qint64>& chaves,
                                     const std::function<platform::ResultSet()>& leitura);

// Four-eyes release (installation setting `liberacao_quatro_olhos`, off by default): a hold is released
// only by another user than the one who made it. The block command refuses, inside its transaction and
// whole, a release that touches a hold of the session's own user; the release dialogs tell the operator
// before he types an opinion.
bool LiberacaoQuatroOlhos();

// A hold that the session's user made himself, among those a release would touch: a label released by
// label (its number) or a block record (its document).
struct BloqueioProprio
{
    qint64 chave = 0; // ID_LOTE_ENTRADA or ID_BLOQUEIO_LOTE_ENTRADA
    QString descricao;
};

struct BloqueiosProprios
{
    QString usuario; // the session's database user, as the plant's USER routine gives it
    QList<BloqueioProprio> proprios;
};

// The holds of the session's own user among those release `operacao` would touch: the labels `chaves`
// when releasing by label (still blocked, their latest history row a block row that the user wrote, or
// whose open block record he made), the records `chaves` when releasing records, record `registro` for a
// document's or a return's detail. The same test the block command makes inside its write.
BloqueiosProprios LeBloqueiosProprios(platform::Session& sessao, OperacaoBloqueio operacao,
                                      const QList<qint64>& chaves, qint64 registro);

// The warning a four-eyes refusal shows: whether all `entregues` holds handed over are the user's own or
// only some, which ones and what to do.
QString MensagemLiberacaoPropria(const BloqueiosProprios& b, OperacaoBloqueio operacao, qsizetype entregues);

// A release refused under four-eyes: it touched a hold of the session's own user. Nothing was written.
class LiberacaoPropriaRecusada : public platform::Exception
{
public:
    using platform::Exception::Exception;
};

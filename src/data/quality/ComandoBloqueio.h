#pragma once

#include <data/quality/TiposQualidade.h>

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

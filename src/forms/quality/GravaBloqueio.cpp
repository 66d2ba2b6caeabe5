#include <forms/quality/GravaBloqueio.h>

#include <data/AliasBanco.h>
#include <data/PermissaoEmpresa.h>
#include <platform/core/Exception.h>
#include <platform/core/SilentAbort.h>
#include <platform/db/Database.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/WaitCursor.h>

bool GravaBloqueio(const EntradaBloqueio& entrada, ResultadoBloqueio& resultado, const QString& falha)
{
    resultado = {};
    platform::Database* banco = nullptr;
    bool conexaoCaiu = false;
    try {
        // The wait cursor while a write of thousands of labels runs, put back also when it fails.
        const platform::WaitCursor ampulheta;
        banco = &platform::Database::byAlias(AliasBanco);
        platform::Session& sessao = banco->session();
        resultado = ComandoBloqueio(sessao).executa(entrada);
        // Committed, as the server confirmed on a second connection after the first one fell.
        conexaoCaiu = sessao.connectionLost();
    } catch (const platform::SilentAbort&) {
        throw;
    } catch (const EmpresaNaoPermitida& e) {
        // A refusal, not a failure: the operator reads why, and nothing was written.
        platform::Dialogs::current().warning(e.message());
        return false;
    } catch (const LiberacaoPropriaRecusada& e) {
        // The same: a hold of the operator's own that another user must release.
        platform::Dialogs::current().warning(e.message());
        return false;
    } catch (const platform::CommitOutcomeUnknown& e) {
        platform::Dialogs::current().error(e.message());
        return false;
    } catch (const platform::ConnectionLost&) {
        // The transaction never committed: the server rolled it back.
        platform::Dialogs::current().error(falha + QStringLiteral("\nNão gravado. ") +
                                           banco->connectionLostText());
        return false;
    } catch (const std::exception& e) {
        platform::Dialogs::current().error(falha + QStringLiteral("\n") + platform::messageOf(e));
        return false;
    }
    if (conexaoCaiu)
        platform::Dialogs::current().information(
            QStringLiteral("A gravação foi feita: o servidor a confirmou depois que a conexão caiu. ") +
            banco->connectionLostText());
    return true;
}

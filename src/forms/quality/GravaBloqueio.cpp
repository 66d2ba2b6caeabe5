#include <forms/quality/GravaBloqueio.h>

#include <data/AliasBanco.h>
#include <platform/core/Exception.h>
#include <platform/core/SilentAbort.h>
#include <platform/db/Database.h>
#include <platform/widgets/Dialogs.h>

#include <QApplication>

namespace {
// The wait cursor while a write of thousands of labels runs, put back also when it fails.
struct Ampulheta
{
    Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Ampulheta() { QApplication::restoreOverrideCursor(); }
    Ampulheta(const Ampulheta&) = delete;
    Ampulheta& operator=(const Ampulheta&) = delete;
};
} // namespace

bool GravaBloqueio(const EntradaBloqueio& entrada, ResultadoBloqueio& resultado, const QString& falha)
{
    resultado = {};
    try {
        const Ampulheta ampulheta;
        platform::Session& sessao = platform::Database::byAlias(AliasBanco).session();
        resultado = ComandoBloqueio(sessao).executa(entrada);
        return true;
    } catch (const platform::SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        platform::Dialogs::current().error(falha + QStringLiteral("\n") + platform::messageOf(e));
        return false;
    }
}

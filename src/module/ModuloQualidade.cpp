#include <module/ModuloQualidade.h>

#include <data/U_Datamodule_Library.h>
#include <data/U_Rotinas.h>
#include <forms/common/C_PesquisaGlobal5.h>
#include <forms/common/U_Erro.h>
#include <forms/quality/U_BloqueioProducao.h>
#include <platform/widgets/BusyNotice.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QApplication>
#include <QTimer>
#include <utility>

#include <platform/core/Exception.h>

namespace {
TModuloQualidade* moduloAtual = nullptr;

// Frees a global object: the variable is cleared before the object goes.
template <typename T> void libera(T*& global)
{
    T* objeto = global;
    global = nullptr;
    delete objeto;
}

// Nothing may cross the host's call: what escapes goes to the module's exception handler.
void protegido(const std::function<void()>& passo)
{
    platform::runGuarded(passo);
}
} // namespace

TModuloQualidade* TModuloQualidade::instance()
{
    if (!moduloAtual) moduloAtual = new TModuloQualidade;
    return moduloAtual;
}

void TModuloQualidade::destroy()
{
    delete moduloAtual;
    moduloAtual = nullptr;
}

void TModuloQualidade::Carrega()
{
    if (m_carregado) return;
    m_carregado = true;
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    F_Erro = new TF_Erro;
    DataModule_Library = new TDataModule_Library(this);
    // A plant that another station holds locked makes the screens wait with a notice the operator can
    // cancel, not freeze; the host's own statements on the adopted session wait the same way.
    platform::BusyNotice::install();
}

void TModuloQualidade::adota(QDialog* tela)
{
    // Screens closed since the last call are gone: their entries go too, so that a host that opens
    // screens all day keeps no list of them.
    m_telas.removeAll(QPointer<QDialog>());
    m_telas.append(tela);
}

void TModuloQualidade::liberaTelas()
{
    const QList<QPointer<QDialog>> telas = std::exchange(m_telas, {});
    for (const QPointer<QDialog>& tela : telas)
        delete tela.data();
}

int TModuloQualidade::telasAbertas() const
{
    int n = 0;
    for (const QPointer<QDialog>& tela : m_telas)
        if (tela) ++n;
    return n;
}

TModuloQualidade::~TModuloQualidade()
{
    if (m_carregado) platform::BusyNotice::uninstall();
    // Screens still open (shown without modality) go with the module.
    liberaTelas();
}

bool TelaPodeAbrir(const QDateTime& servidor, const QDateTime& local, bool modal)
{
    if (!modal) return true;
    constexpr qint64 limite = 3 * 3600 * 1000;
    const qint64 diferenca = servidor.msecsTo(local);
    return diferenca >= -limite && diferenca <= limite;
}

void MostraTela(QDialog* tela, bool modal)
{
    // Both clocks are read in both modes, so that a failing server read stops even a modeless show.
    const QDateTime servidor = DataHoraServidor();
    const QDateTime agora = QDateTime::currentDateTime();
    // The server's clock comes to the second: so is the workstation's taken, so that exactly three
    // hours compare as exactly three hours.
    const QDateTime local(agora.date(),
                          QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    if (!modal) {
        // A closed screen would otherwise stay hidden, with its queries and grids, until the host ends;
        // a host that opens one screen after another would pile them up.
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->show();
        return;
    }
    if (TelaPodeAbrir(servidor, local, modal))
        tela->exec();
    else
        platform::Dialogs::current().warning(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    delete tela;
}

namespace {
// The load: runs once, as soon as the library is in a process that has its application object.
struct Carga
{
    Carga()
    {
        if (QApplication::instance()) TModuloQualidade::instance()->Carrega();
    }
    // A host that ends without LibExit and after its application object is gone leaves widgets that
    // can no longer be destroyed: the process is ending and takes them with it.
    ~Carga()
    {
        if (QApplication::instance()) TModuloQualidade::destroy();
    }
} carga;
} // namespace

extern "C" {

void DBSync(std::intptr_t, void* handle, std::intptr_t)
{
    protegido([&] {
        TModuloQualidade* modulo = TModuloQualidade::instance();
        modulo->Carrega();
        platform::setApplicationExceptionHandler([](const std::exception& e) {
            if (F_Erro)
                F_Erro->Translate(nullptr, e);
            else
                platform::Dialogs::current().error(QString::fromUtf8(e.what()));
        });
        DataModule_Library->AdotaSessao(static_cast<platform::Session*>(handle));
    });
}

void Ex_F_BloqueioProducao(std::intptr_t, unsigned char modal)
{
    protegido([&] {
        TModuloQualidade::instance()->Carrega();
        auto* tela = new TF_BloqueioProducao;
        TModuloQualidade::instance()->adota(tela);
        F_BloqueioProducao = tela;
        // The global never outlives the screen it names, however the screen goes.
        QObject::connect(tela, &QObject::destroyed, [tela] {
            if (F_BloqueioProducao == tela) F_BloqueioProducao = nullptr;
        });
        if (qEnvironmentVariableIsSet("QC_FALHA_TESTE")) {
            // A fault on demand in the screen's first event, to see the error dialog at work.
            QTimer::singleShot(0, tela, [] {
                platform::runGuarded(
                    [] { throw platform::Exception(qEnvironmentVariable("QC_FALHA_TESTE")); });
            });
        }
        MostraTela(tela, modal != 0);
        if (modal != 0 && F_BloqueioProducao == tela) F_BloqueioProducao = nullptr;
    });
}

void LibExit()
{
    // Screens left open go first: their queries run on the data module's database.
    if (moduloAtual) moduloAtual->liberaTelas();
    // The handler is code of this library, which the host may unload next.
    platform::BusyNotice::uninstall();
    libera(F_PesquisaGlobal5);
    libera(F_Erro);
    libera(DataModule_Library);
    platform::resetApplicationExceptionHandler();
}

} // extern "C"

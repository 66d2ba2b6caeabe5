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
#include <QPrintDialog>
#include <QSoundEffect>
#include <QTimer>
#include <clocale>
#include <dlfcn.h>
#include <string>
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

// The application object the module made for a host that has none (a host not written with Qt): the
// screens need one. It lives until LibExit, so that nothing of the module stays in the process once the
// host unloads it; a host's own application object is the host's and stays.
QApplication* aplicacaoDoModulo = nullptr;
int argcAplicacao = 1;
char nomeAplicacao[] = "ControleQualidade";
char* argvAplicacao[] = {nomeAplicacao, nullptr};

// Every export starts here: whether the module has an application object to show its windows under.
bool garanteAplicacao()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // Qt sets the C library's locale from the environment as it starts; the host's stays as it was.
        const std::string localeDoHost = std::setlocale(LC_ALL, nullptr);
        aplicacaoDoModulo = new QApplication(argcAplicacao, argvAplicacao);
        std::setlocale(LC_ALL, localeDoHost.c_str());
        // Closing the last screen ends the screen, never the host.
        QApplication::setQuitOnLastWindowClosed(false);
        return true;
    }
    if (qobject_cast<QApplication*>(app)) return true;
    // A Qt host without widgets (a console program): no window can exist in it, and making one would
    // end the process.
    qCritical("ControleQualidade: o programa hospedeiro não tem um QApplication; o módulo não abre telas.");
    return false;
}

// What LibExit undoes, in this order: the screens still open (their queries run on the data module's
// database), the busy notice, the three global objects, the exception handler, the module's state (so
// that a later DBSync loads it again) and the application object the module made. Nothing the module
// registered in the process is left pointing into its code when the host unloads it.
void Encerra()
{
    if (moduloAtual) moduloAtual->liberaTelas();
    platform::BusyNotice::uninstall();
    libera(F_PesquisaGlobal5);
    libera(F_Erro);
    libera(DataModule_Library);
    platform::resetApplicationExceptionHandler();
    TModuloQualidade::destroy();
    if (aplicacaoDoModulo) {
        // Objects left to the event loop to delete go before the loop does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete std::exchange(aplicacaoDoModulo, nullptr);
    }
}

// Qt's libraries register with one another as they start (QtWidgets, for one, its accessibility
// factory with QtGui) and do not all take it back when they are unloaded; Qt's own plugin loader never
// unloads a library for that reason. The Qt libraries the module
// brings into a host that had none stay loaded for good, with whatever they depend on: only the
// module's own code leaves the process at dlclose.
void mantemQtCarregado()
{
    for (const void* simbolo : {static_cast<const void*>(&QApplication::staticMetaObject),
                                static_cast<const void*>(&QPrintDialog::staticMetaObject),
                                static_cast<const void*>(&QSoundEffect::staticMetaObject)}) {
        Dl_info info{};
        if (!dladdr(simbolo, &info) || !info.dli_fname) continue;
        if (void* biblioteca = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(biblioteca);
    }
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
// The load: runs once, as soon as the library is in a process that has its application object; in a
// host without one, the first export makes it and loads.
struct Carga
{
    Carga()
    {
        mantemQtCarregado();
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            TModuloQualidade::instance()->Carrega();
    }
    // A host that unloads the module without LibExit: what LibExit would free goes now, while the code
    // is still there. One that ends after its application object is gone leaves widgets that can no
    // longer be destroyed: the process is ending and takes them with it.
    ~Carga()
    {
        if (QCoreApplication::instance()) Encerra();
    }
} carga;
} // namespace

extern "C" {

void DBSync(std::intptr_t, void* handle, std::intptr_t)
{
    if (!garanteAplicacao()) return;
    protegido([&] {
        TModuloQualidade* modulo = TModuloQualidade::instance();
        modulo->Carrega();
        auto* sessao = static_cast<platform::Session*>(handle);
        if (!sessao) {
            // No session: nothing to adopt, and nothing for the error dialog to translate a message
            // through (it asks the plant's database). The module lets go of the session it held and shows
            // errors as they are, as before its first DBSync; the adoption refuses the handle.
            platform::resetApplicationExceptionHandler();
            DataModule_Library->AdotaSessao(sessao);
            return;
        }
        platform::setApplicationExceptionHandler([](const std::exception& e) {
            if (F_Erro)
                F_Erro->Translate(nullptr, e);
            else
                platform::Dialogs::current().error(QString::fromUtf8(e.what()));
        });
        DataModule_Library->AdotaSessao(sessao);
    });
}

void Ex_F_BloqueioProducao(std::intptr_t, unsigned char modal)
{
    if (!garanteAplicacao()) return;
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
    Encerra();
}

} // extern "C"

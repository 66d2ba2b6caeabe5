#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <cstdint>

class QDialog;

// The module's own application object: it owns the long-lived objects and every screen it creates.
class TModuloQualidade : public QObject
{
    Q_OBJECT
public:
    static TModuloQualidade* instance(); // created on first use
    static void destroy();

    // The load steps: the lookup dialog, the error dialog, the data module, in this order.
    void Carrega();
    bool carregado() const { return m_carregado; }
    // Takes a screen into the module's keeping.
    void adota(QDialog* tela);
    // Frees every screen still open (shown without modality and not closed yet).
    void liberaTelas();
    // The screens in the module's keeping that still exist.
    int telasAbertas() const;
    ~TModuloQualidade() override;

private:
    bool m_carregado = false;
    QList<QPointer<QDialog>> m_telas;
};

// Whether a screen may open with the database server's clock at `servidor` and the workstation's at
// `local`: a modal show only while they differ by three hours at most (exactly three hours passes); a
// modeless show is not held to the clocks.
bool TelaPodeAbrir(const QDateTime& servidor, const QDateTime& local, bool modal);

// Shows a screen modelessly, or modally when `modal` is set, after reading the server's and the
// workstation's clocks; a modal show is refused when TelaPodeAbrir says so. Either screen is freed when
// it closes: a modal one when its show returns, a modeless one (with the dialogs it owns) once the
// event loop takes its close.
void MostraTela(QDialog* tela, bool modal);

extern "C" {
// arg1 and arg3 are ignored; `handle` is the host's open platform::Session.
Q_DECL_EXPORT void DBSync(std::intptr_t arg1, void* handle, std::intptr_t arg3);
// arg1 is ignored; `modal` non-zero shows the screen modally and returns when it closes.
Q_DECL_EXPORT void Ex_F_BloqueioProducao(std::intptr_t arg1, unsigned char modal);
Q_DECL_EXPORT void LibExit();
}

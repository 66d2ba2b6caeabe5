#pragma once

namespace platform {

// What the operator sees while a statement waits for a SQLite plant that another workstation holds
// locked: a wait cursor at once and, when the wait lasts, the notice "aguardando outra estação" with
// "Cancelar", over a window that keeps painting instead of freezing. The wait goes on until the lock is
// free or the operator cancels (the statement then fails as busy, which the error dialog translates);
// the installation's bound, when set, still ends it.
//
// Statements run on worker threads only wait: widgets belong to the interface thread.
class BusyNotice
{
public:
    // Makes the notice the process's busy handler (platform::setBusyHandler); uninstall gives the
    // waits back to the installation's bound and closes a notice still shown.
    static void install();
    static void uninstall();

    // Object name of the notice among the top-level widgets.
    static constexpr const char* objectName = "AvisoBancoOcupado";
};

} // namespace platform

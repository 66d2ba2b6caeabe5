#pragma once

#include <platform/widgets/ProgressDialog.h>

#include <QString>
#include <memory>

class QWidget;

namespace platform {

// Every message box, confirmation and file choice of the module goes through here, so that tests can
// script the answers. The real implementation uses QMessageBox and QFileDialog.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual void warning(const QString& text) = 0;     // OK
    virtual void error(const QString& text) = 0;       // OK
    virtual void information(const QString& text) = 0; // OK
    virtual bool confirm(const QString& text) = 0;     // Yes (true) or No
    // A file name to save to, or empty when cancelled. `filter` is "Caption (*.a)|*.A|Caption (*.b)|*.B";
    // the first entry is preselected. A default extension other than a real one adds none.
    virtual QString chooseSaveFile(const QString& title, const QString& filter,
                                   const QString& defaultExtension) = 0;
    // The progress of long work of `total` steps, with "Cancelar" (a ProgressDialog unless replaced).
    virtual std::unique_ptr<Progress> progress(const QString& title, const QString& text, qint64 total);

    static Dialogs& current();
    // Installs another implementation (not owned); nullptr restores the real one.
    static void install(Dialogs* dialogs);
};

class MessageBoxDialogs : public Dialogs
{
public:
    void warning(const QString& text) override;
    void error(const QString& text) override;
    void information(const QString& text) override;
    bool confirm(const QString& text) override;
    QString chooseSaveFile(const QString& title, const QString& filter,
                           const QString& defaultExtension) override;
};

} // namespace platform

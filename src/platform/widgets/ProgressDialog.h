#pragma once

#include <QPointer>
#include <QString>

class QProgressDialog;

namespace platform {

// The progress of a long piece of work as the operator follows it. It ends when destroyed.
class Progress
{
public:
    virtual ~Progress() = default;
    // `done` steps of the total are done. False once the operator asked to stop ("Cancelar"): the work
    // then stops and undoes what it began.
    virtual bool advance(qint64 done) = 0;
};

// The real one: a window over the active one with the text, a bar and "Cancelar", shown at once. It is
// modal, so that the screen behind it takes no input while the work runs, and each step lets the screen
// paint and the button be clicked. The pointer turns to the busy arrow meanwhile: the work goes on, and
// the button can be clicked.
class ProgressDialog : public Progress
{
public:
    ProgressDialog(const QString& title, const QString& text, qint64 total);
    ~ProgressDialog() override;
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    bool advance(qint64 done) override;

    // Object name of the window among the top-level widgets.
    static constexpr const char* objectName = "ProgressDialog";

private:
    QPointer<QProgressDialog> m_dialog;
    qint64 m_total = 0;
};

} // namespace platform

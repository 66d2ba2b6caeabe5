#pragma once

#include <platform/widgets/Dialogs.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

// Records every message the module shows and answers confirmations and file choices from a queue; long
// work's progress is recorded and can be cancelled at a given step. Installed for the lifetime of the
// object.
class ScriptedDialogs : public platform::Dialogs
{
public:
    ScriptedDialogs() { platform::Dialogs::install(this); }
    ~ScriptedDialogs() override { platform::Dialogs::install(nullptr); }

    // Each entry "kind: text", kind one of warning, error, information, confirm, save, progress.
    QStringList record;
    std::deque<bool> confirmAnswers;
    std::deque<QString> saveAnswers;
    // The progress window's answer is "Cancelar" at the first step reported at or past this one; -1: never.
    qint64 cancelProgressAt = -1;
    // Every step reported, and the totals the progress windows were opened with.
    QList<qint64> progressSteps;
    QList<qint64> progressTotals;

    void warning(const QString& text) override { record << QStringLiteral("warning: ") + text; }
    void error(const QString& text) override { record << QStringLiteral("error: ") + text; }
    void information(const QString& text) override { record << QStringLiteral("information: ") + text; }
    bool confirm(const QString& text) override
    {
        record << QStringLiteral("confirm: ") + text;
        if (confirmAnswers.empty()) return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    QString chooseSaveFile(const QString& title, const QString&, const QString&) override
    {
        record << QStringLiteral("save: ") + title;
        if (saveAnswers.empty()) return {};
        QString answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    std::unique_ptr<platform::Progress> progress(const QString&, const QString& text, qint64 total) override
    {
        record << QStringLiteral("progress: ") + text;
        progressTotals << total;
        return std::make_unique<Progress>(*this);
    }

private:
    class Progress : public platform::Progress
    {
    public:
        explicit Progress(ScriptedDialogs& owner) : m_owner(owner) {}
        bool advance(qint64 done) override
        {
            m_owner.progressSteps << done;
            return m_owner.cancelProgressAt < 0 || done < m_owner.cancelProgressAt;
        }

    private:
        ScriptedDialogs& m_owner;
    };
};

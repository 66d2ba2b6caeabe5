#pragma once

#include <platform/widgets/Dialogs.h>

#include <QString>
#include <QStringList>
#include <deque>

// Records every message the module shows and answers confirmations and file choices from a queue.
// Installed for the lifetime of the object.
class ScriptedDialogs : public platform::Dialogs
{
public:
    ScriptedDialogs() { platform::Dialogs::install(this); }
    ~ScriptedDialogs() override { platform::Dialogs::install(nullptr); }

    // Each entry "kind: text", kind one of warning, error, information, confirm, save.
    QStringList record;
    std::deque<bool> confirmAnswers;
    std::deque<QString> saveAnswers;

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
};

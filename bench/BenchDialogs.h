#pragma once

#include <platform/widgets/Dialogs.h>

#include <cstdio>

// Any message the screen or a dialog shows is printed and counted, confirmations answered yes: a round
// that met one measured something else.
class BenchDialogs : public platform::Dialogs
{
public:
    explicit BenchDialogs(const char* program) : m_program(program) {}

    int shown = 0;
    void warning(const QString& t) override { note("warning", t); }
    void error(const QString& t) override { note("error", t); }
    void information(const QString& t) override { note("information", t); }
    bool confirm(const QString& t) override
    {
        note("confirm", t);
        return true;
    }
    QString chooseSaveFile(const QString& t, const QString&, const QString&) override
    {
        note("save", t);
        return {};
    }

private:
    void note(const char* kind, const QString& text)
    {
        ++shown;
        std::fprintf(stderr, "%s: a %s was shown: %s\n", m_program, kind, qPrintable(text));
    }
    const char* m_program;
};

#pragma once

// A PDF read back with poppler's pdfinfo and pdftotext, for tests of what a report prints.
#include <QList>
#include <QString>
#include <QStringList>

// Runs a program and gives its output; a failure is a test failure (and an empty text).
QString runProgram(const QString& program, const QStringList& arguments);

// The page count pdfinfo reads, -1 when it reads none.
int pdfPageCount(const QString& pdf);

// The text of each page, laid out as printed.
QStringList pdfPages(const QString& pdf);

// A word of a page and its box, in millimetres from the paper's top-left corner.
struct Word
{
    QString text;
    double left, top, right, bottom;
};

QList<Word> pdfWords(const QString& pdf, int page);

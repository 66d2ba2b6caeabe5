#pragma once

#include <QObject>
#include <QTest>

// The quality-control screen reads its searches in the background: this lets the event loop run until
// the screen has shown what the search brought (its property "pesquisando" is false again). False when
// the search is still running after `ms` milliseconds.
inline bool aguardaPesquisa(const QObject* tela, int ms = 120000)
{
    return QTest::qWaitFor([tela] { return !tela->property("pesquisando").toBool(); }, ms);
}

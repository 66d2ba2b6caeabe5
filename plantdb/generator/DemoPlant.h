#pragma once

#include <platform/db/Session.h>

#include <QtGlobal>

namespace plantdb {

// Size and random sequence of a demo plant: the same options always give the same rows.
struct DemoOptions
{
    qint64 labels = 1000; // rows of KELDA_PCP.LOTE_ENTRADA; everything else grows with it
    quint64 seed = 1;
    // An aged plant: besides the two months above, a share of the labels (agedShare, 0 to 1) went through
    // about agedRounds blocks and releases each over the three years before their first operation in
    // those months, as a busy plant's history holds them. The rest of the plant is the same as a fresh
    // one of the same seed.
    bool aged = false;
    double agedShare = 0.06;
    int agedRounds = 12;
};

// Fills an empty plant (schema and routines already in place) with a deterministic two-month
// production history of a group of four meat plants: catalogues, production and sales orders,
// receptions, customer returns, labels in every status, quality blocks open and closed with their
// history. Dates lie in the 60 days ending 2026-12-14 (an aged plant's older history before them). Runs
// as one transaction; on SQLite the plant is back in rollback-journal mode afterwards. Throws
// platform::Exception on failure.
void generateDemoPlant(platform::Session& session, const DemoOptions& options);

} // namespace plantdb

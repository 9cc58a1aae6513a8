#pragma once

// The window's set-up packed into the form condition files store (QueryPtn and its options).

#include "query/query_setup.h"

#include "app/app_state.h"
#include "app/query_ptn.h"

#include <QString>

#include <cstdint>

namespace tolvik::query {

// What a save stores beside the set-up itself.
struct SavedSetup {
    app::QueryPtn query;
    int16_t sqlDisp = 0;
    int16_t headerOn = 0;
    int16_t excelMaxRows = 0;  // the window's maximum count; 0 when no maximum is chosen
};

// The set-up a condition file's load left in the state (Query, SqlDisp, HeaderOn, ExcelMaxRows).
SavedSetup savedSetupOf(const app::AppState& state);

// Packs the set rows upwards in row order, so that a load brings the k-th set row back in
// row k. tableEntry is the table list's text, with a stored query's " *" mark.
SavedSetup saveSetup(const QuerySetup& setup, const QString& tableEntry);

}  // namespace tolvik::query

// The values the value picker lists for a field.
#pragma once

#include "app/app_state.h"
#include "common/clock.h"

#include <QStringList>

namespace tolvik::exporting {

// Runs the picker's grouped statement on AppState's open database and gives the first
// column's values that are not Null, in the engine's order, in the text form the CSV file
// carries them. A statement the engine refuses gives an empty list: the picker's date option
// still works.
QStringList pickedValues(const app::AppState& state, const QString& statement, const Clock& clock);

}  // namespace tolvik::exporting

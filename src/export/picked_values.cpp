// Reading the value picker's list.

#include "export/picked_values.h"

#include "export/csv_value_text.h"
#include "export/snapshot_rows.h"

namespace tolvik::exporting {

QStringList pickedValues(const app::AppState& state, const QString& statement, const Clock& clock) {
    Result<std::unique_ptr<ExportRows>> rows = openSnapshot(state.Database, statement, nowOn(clock), state.CancelReq);
    if (!rows || (*rows)->fieldCount() == 0) return {};
    QStringList values;
    // A row that cannot be read ends the list with the values read before it.
    for (bool read = (*rows)->moveFirst().ok(); read && !(*rows)->eof(); read = (*rows)->moveNext().ok()) {
        const mdb::Value& value = (*rows)->value(0);
        if (!mdb::isNull(value)) values.append(valueText(value));
    }
    (*rows)->close();
    return values;
}

}  // namespace tolvik::exporting

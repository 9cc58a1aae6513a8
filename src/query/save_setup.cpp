// Packing the window's set-up for a condition file.

#include "query/save_setup.h"

#include "common/number_text.h"

namespace tolvik::query {

SavedSetup savedSetupOf(const app::AppState& state) {
    // Aggregate initialisation in SavedSetup's member order: query, sqlDisp, headerOn,
    // excelMaxRows.
    return {state.Query, state.SqlDisp, state.HeaderOn, state.ExcelMaxRows};
}

SavedSetup saveSetup(const QuerySetup& setup, const QString& tableEntry) {
    SavedSetup saved;
    saved.query.TableName = tableEntry;
    for (const OutputLine& line : setup.outputs) saved.query.Items.append({line.text});
    // Unset rows are skipped, so sorts set in rows 0 and 2 are stored as Keys 0 and 1.
    for (const SortRow& row : setup.sorts)
        if (row.set) saved.query.Keys.append({row.field, static_cast<int16_t>(row.order)});
    for (const ConditionRow& row : setup.conditions)
        if (row.set)
            saved.query.Searches.append({row.field, static_cast<int16_t>(row.pattern), row.key1, row.key2,
                                         static_cast<int16_t>(row.connector)});
    saved.sqlDisp = setup.showSql ? 1 : 0;
    saved.headerOn = setup.writeHeader ? 1 : 0;
    // When rounding yields no value, 0 is stored, and restoreSetup reads 0 as "no maximum". An
    // unchecked limit also leaves 0.
    if (setup.limitCount) saved.excelMaxRows = roundToInt16(leadingNumber(setup.maxText)).value_or(0);
    return saved;
}

}  // namespace tolvik::query

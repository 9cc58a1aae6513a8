// The row updates, the pattern handler, the maximum-count handler and the Enter chain of the
// main window, on the controls' enabled states.

#include "query/row_states.h"

#include "query/type_labels.h"

namespace tolvik::query {

// An active row enables its pattern, key 1 and key 1's "内容" button, and leaves key 2 and its
// button to patternChosen; for example, Range enables them and any other pattern disables them. An
// inactive row disables all five controls and clears its type label.
void RowStates::conditionFieldChosen(int row, std::optional<mdb::TypeCode> chosenType, Pattern pattern) {
    ConditionRowControls& controls = conditions_[row];
    if (chosenType) {
        controls.patternEnabled = true;
        controls.key1Enabled = true;
        patternChosen(row, pattern);
        // Connector row-1 sits between the previous row and this one, so this row becoming active
        // enables it. Row 0 has no connector above it.
        if (row >= 1) connectors_[row - 1] = true;
        // A type without a label leaves the label as it was.
        if (const std::optional<QString> label = typeLabel(*chosenType)) controls.typeLabel = *label;
        controls.detail1Enabled = true;
    } else {
        controls.patternEnabled = false;
        controls.key1Enabled = false;
        controls.key2Enabled = false;
        controls.detail1Enabled = false;
        controls.detail2Enabled = false;
        // Only connectors 0 and 1 are shown. For row 2, connector 2 keeps whatever state it had.
        if (row <= 1) connectors_[row] = false;
        controls.typeLabel.clear();
    }
}

void RowStates::patternChosen(int row, Pattern pattern) {
    const bool range = pattern == Pattern::Range;
    conditions_[row].key2Enabled = range;
    conditions_[row].detail2Enabled = range;
}

void RowStates::sortFieldChosen(int row, bool active) { orders_[row] = active; }

// `maxCount` is written only through this reference. With the limit on, " 250 " gives 250, while
// "" or "12a" leave it unchanged. With the limit off it becomes 0.
void RowStates::limitChosen(bool limit, const QString& maxText, int32_t& maxCount) {
    limitEnabled_ = limit;
    if (!limit) {
        maxCount = 0;
        return;
    }
    bool isNumber = false;
    const int32_t number = maxText.trimmed().toInt(&isNumber);
    if (isNumber) maxCount = number;
}

// Controls not named below, such as optAnd, cmbKptn, cmdSql or txtMax's neighbours, return empty,
// so Enter leaves the focus where it is.
std::optional<FocusTarget> RowStates::enterTarget(const FocusTarget& from) const {
    const QString& control = from.control;
    const int i = from.row;
    const auto single = [](const char* name) { return FocusTarget{QString::fromLatin1(name)}; };
    const auto inRow = [](const char* name, int row) { return FocusTarget{QString::fromLatin1(name), row}; };
    // The And of a connector beside the first two rows, while it may be chosen.
    const auto connectorOf = [&](int row) -> std::optional<FocusTarget> {
        // Row 2 never yields a target, so Enter in its last key box keeps the focus.
        if (row <= 1 && connectors_[row]) return inRow("optAnd", row);
        return std::nullopt;
    };

    if (control == u"txtName") return single("cmbTable");
    if (control == u"cmbTable") return single("lstSel");
    if (control == u"lstSel") return single("lstSelected");
    if (control == u"lstSelected") return inRow("cmbSitem", 0);
    if (control == u"cmbSitem") {
        if (conditions_[i].patternEnabled) return inRow("cmbPtn", i);
        // A row with no field skips its pattern and keys and moves to the next row's field. After
        // the last condition row, the focus moves to the first sort field.
        return i + 1 < kConditionRows ? inRow("cmbSitem", i + 1) : inRow("cmbKitem", 0);
    }
    if (control == u"cmbPtn") return inRow("txtKey1", i);
    if (control == u"txtKey1") {
        if (conditions_[i].key2Enabled) return inRow("txtKey2", i);
        return connectorOf(i);
    }
    if (control == u"txtKey2") return connectorOf(i);
    if (control == u"cmbKitem") {
        if (orders_[i]) return inRow("cmbKptn", i);
        // After the last sort row, the focus moves to the SQL button.
        return i + 1 < kSortRows ? inRow("cmbKitem", i + 1) : single("cmdSql");
    }
    if (control == u"txtMax") return single("cmdExe");
    return std::nullopt;
}

}  // namespace tolvik::query

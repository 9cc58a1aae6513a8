// Which controls of the main window's condition rows, sort rows and maximum-count frame are
// enabled, how each row event changes that, and where the Enter key moves the focus.
#pragma once

#include "mdb/value.h"
#include "query/check_conditions.h"
#include "query/query_setup.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tolvik::query {

// The controls of one condition row that the row events enable and label.
struct ConditionRowControls {
    bool patternEnabled = true;  // cmbPtn(i)
    bool key1Enabled = true;     // txtKey1(i)
    bool key2Enabled = true;     // txtKey2(i)
    bool detail1Enabled = true;  // cmdDetail(2i), the "内容" button of key 1
    bool detail2Enabled = true;  // cmdDetail(2i+1), the "内容" button of key 2
    QString typeLabel;           // lblType(i)
};

// Starts as the form is designed (everything enabled, the limit frame off); the window runs
// the row updates of its refill at once. Each event names the row and what its controls hold;
// the window then shows the new states. A connector (the And/Or frame beside row i) is enabled
// when the row below it becomes active and disabled when the row beside it becomes inactive;
// nothing else changes it, so its state depends on the order of the events.
class RowStates {
public:
    // A condition field was chosen in row i: `chosenType` is the type code of the chosen entry,
    // empty when the row is inactive ("（なし）" or nothing chosen).
    void conditionFieldChosen(int row, std::optional<mdb::TypeCode> chosenType, Pattern pattern);
    // A pattern was chosen in row i: key 2 and its "内容" button are for a range only.
    void patternChosen(int row, Pattern pattern);
    // A sort field was chosen in row i: the order is enabled for an active row.
    void sortFieldChosen(int row, bool active);
    // An option of the maximum-count frame was chosen. "行う" enables the count box and its
    // labels and takes the box's number into maxCount (which keeps its value when the box holds
    // no number); "行わない" disables them and sets maxCount to 0.
    void limitChosen(bool limit, const QString& maxText, int32_t& maxCount);

    const ConditionRowControls& condition(int row) const { return conditions_[row]; }
    bool connectorEnabled(int connector) const { return connectors_[connector]; }
    bool orderEnabled(int row) const { return orders_[row]; }
    bool limitEnabled() const { return limitEnabled_; }

    // Where Enter in the control moves the focus; empty when the focus stays.
    std::optional<FocusTarget> enterTarget(const FocusTarget& from) const;

private:
    std::array<ConditionRowControls, kConditionRows> conditions_;
    // Connector 2 exists only to be stored with the last row; it is never shown.
    std::array<bool, kConditionRows> connectors_{true, true, true};
    std::array<bool, kSortRows> orders_{true, true, true, true, true};
    bool limitEnabled_ = true;
};

}  // namespace tolvik::query

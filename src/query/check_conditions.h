#pragma once

// The checks a set-up passes before it runs, and the control a failure points to.

#include "query/query_setup.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tolvik::query {

// The control to give the focus to, by its object name: `control` alone ("lstSelected",
// "txtMax") or an element of a row ("txtKey2" row 1 → "txtKey2_1").
struct FocusTarget {
    QString control;
    int row = -1;  // -1: not a row control

    QString objectName() const;
    friend bool operator==(const FocusTarget&, const FocusTarget&) = default;
};

struct CheckFailure {
    QString message;  // for the status line, exactly as the user sees it
    FocusTarget focus;
};

// What the checks before a run found: the first failure, or a pass. A pass with "行う"
// chosen carries the new MaxCount (0 means no limit); with "行わない" MaxCount is left as
// it is.
struct ConditionCheck {
    std::optional<CheckFailure> failure;
    std::optional<int32_t> maxCount;

    bool passed() const { return !failure.has_value(); }
};

// Refuses a set-up that has no output item, a missing key, a fuzzy search on a non-text
// field or a key without the form its field type needs; the checks run in a fixed order and
// the first failure ends them. Rows that are not set are not looked at. A row whose field
// type is not known (no database) gets only the checks that need no type.
ConditionCheck checkConditions(const QuerySetup& setup);

// Whether a key counts as a number for a numeric field: what the engine accepts as a numeric
// literal, i.e. an optional sign, digits with at most one decimal point (".5" and "5." too),
// and an optional exponent "E"/"e" with optional sign and digits ("1.5e-3"). Beyond that only
// blanks and tabs around it, which the engine skips. Nothing else: no blanks inside, no
// grouping commas, currency signs, full-width digits or hexadecimal, since the engine would
// not read them as one number.
bool isNumberLiteral(QStringView text);

}  // namespace tolvik::query

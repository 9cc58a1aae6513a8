/*
 * Tests RowStates, which works out which controls of the condition and sort rows are enabled, the
 * type label shown for each condition row, the limit option and where Enter moves the focus.
 * refilled() builds the state the window has after its first refill, and every test starts from
 * that. Each test then changes rows through patternChosen, conditionFieldChosen, sortFieldChosen
 * and limitChosen, and reads the result through condition, connectorEnabled, orderEnabled,
 * limitEnabled and enterTarget.
 */
#include "query/row_states.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace tolvik;
using namespace tolvik::query;

// The states after the window's first refill: every row inactive with the pattern "＝".
RowStates refilled() {
    RowStates states;
    for (int row = 0; row < kConditionRows; ++row) {
        // Each condition row gets its pattern first, then a field choice of nullopt, which leaves
        // the row inactive.
        states.patternChosen(row, Pattern::Equal);
        states.conditionFieldChosen(row, std::nullopt, Pattern::Equal);
    }
    // Sort rows are marked as having no field, so their order boxes stay disabled.
    for (int row = 0; row < kSortRows; ++row) states.sortFieldChosen(row, false);
    return states;
}

TEST(RowStates, AfterTheRefillEveryRowAndBothShownConnectorsAreDisabled) {
    const RowStates states = refilled();
    for (int row = 0; row < kConditionRows; ++row) {
        const ConditionRowControls& c = states.condition(row);
        EXPECT_FALSE(c.patternEnabled || c.key1Enabled || c.key2Enabled || c.detail1Enabled || c.detail2Enabled);
        // An inactive row shows no type label.
        EXPECT_EQ(c.typeLabel, QString());
    }
    EXPECT_FALSE(states.connectorEnabled(0));
    EXPECT_FALSE(states.connectorEnabled(1));
    for (int row = 0; row < kSortRows; ++row) EXPECT_FALSE(states.orderEnabled(row));
}

TEST(RowStates, NewerTypesShowTheLabelOfTheirNearestKind) {
    RowStates states = refilled();
    // Newer type codes map to the label of an older kind: a big integer to long integer, a decimal
    // to double and the extended date-time to date.
    const std::pair<mdb::TypeCode, const char*> cases[] = {
        {mdb::dbBigInt, "数値(長整数)型"}, {mdb::dbDecimal, "数値(倍精度)型"}, {mdb::dbDateTimeExtended, "(日付型)"}};
    for (const auto& [type, label] : cases) {
        states.conditionFieldChosen(0, type, Pattern::Equal);
        // Streaming the type into the assertion names the failing code.
        EXPECT_EQ(states.condition(0).typeLabel, QString::fromUtf8(label)) << type;
    }
}

TEST(RowStates, AnActiveRowEnablesItsPatternKey1DetailAndTheConnectorAbove) {
    RowStates states = refilled();
    // Activating row 1 alone enables connector 0, the one above it, even though row 0 is inactive.
    states.conditionFieldChosen(1, mdb::dbDate, Pattern::Equal);
    const ConditionRowControls& c = states.condition(1);
    EXPECT_TRUE(c.patternEnabled && c.key1Enabled && c.detail1Enabled);
    // With the Equal pattern, key 2 and its detail stay disabled.
    EXPECT_FALSE(c.key2Enabled || c.detail2Enabled);
    EXPECT_EQ(c.typeLabel, QStringLiteral("(日付型)"));
    EXPECT_TRUE(states.connectorEnabled(0));
    EXPECT_FALSE(states.connectorEnabled(1));

    // Row 0 set back to "（なし）" disables connector 0 although row 1 stays active.
    states.conditionFieldChosen(0, std::nullopt, Pattern::Equal);
    EXPECT_FALSE(states.connectorEnabled(0));
    EXPECT_TRUE(states.condition(1).key1Enabled);
}

// Changing to another pattern disables key 2. Choosing no field disables every key and detail even
// while the pattern is Range, and choosing a field again with Range brings key 2 back.
TEST(RowStates, ARangeEnablesKey2UntilTheRowGoesInactiveAndAgainWhenAFieldComesBack) {
    RowStates states = refilled();
    states.conditionFieldChosen(2, mdb::dbLong, Pattern::Range);
    EXPECT_TRUE(states.condition(2).key2Enabled && states.condition(2).detail2Enabled);
    states.patternChosen(2, Pattern::Less);
    EXPECT_FALSE(states.condition(2).key2Enabled || states.condition(2).detail2Enabled);
    states.patternChosen(2, Pattern::Range);
    states.conditionFieldChosen(2, std::nullopt, Pattern::Range);
    EXPECT_FALSE(states.condition(2).key1Enabled || states.condition(2).key2Enabled);
    EXPECT_FALSE(states.condition(2).detail1Enabled || states.condition(2).detail2Enabled);
    states.conditionFieldChosen(2, mdb::dbLong, Pattern::Range);
    EXPECT_TRUE(states.condition(2).key2Enabled);
}

TEST(RowStates, ATypeWithoutALabelKeepsTheLabelItHad) {
    RowStates states = refilled();
    states.conditionFieldChosen(0, mdb::dbText, Pattern::Equal);
    // Type 15 has no label, so the row keeps the text-type label it already had.
    states.conditionFieldChosen(0, 15, Pattern::Equal);
    EXPECT_EQ(states.condition(0).typeLabel, QStringLiteral("(テキスト型)"));
}

TEST(RowStates, TheLimitOptionTakesTheBoxsNumberOrKeepsTheCountAndNoLimitMeansZero) {
    RowStates states = refilled();
    int32_t maxCount = 7;
    // Turning the limit on copies the box's number into maxCount.
    states.limitChosen(true, QStringLiteral("500"), maxCount);
    EXPECT_TRUE(states.limitEnabled());
    EXPECT_EQ(maxCount, 500);
    // Empty box text leaves the previous count in place.
    states.limitChosen(true, QString(), maxCount);
    EXPECT_EQ(maxCount, 500);
    // Turning the limit off sets maxCount to 0 whatever the box holds.
    states.limitChosen(false, QStringLiteral("500"), maxCount);
    EXPECT_FALSE(states.limitEnabled());
    EXPECT_EQ(maxCount, 0);
}

// arrange adjusts the refilled state before the lookup; an expected nullopt means Enter moves the
// focus nowhere.
struct EnterCase {
    const char* what;
    std::function<void(RowStates&)> arrange;
    FocusTarget from;
    std::optional<FocusTarget> expected;
};

TEST(RowStates, TheEnterChainFollowsWhatIsEnabled) {
    // Row -1 marks controls that are not part of a row.
    const auto at = [](const char* name, int row = -1) { return FocusTarget{QString::fromLatin1(name), row}; };
    const auto nothing = [](RowStates&) {};
    const auto activeRow = [](int row, Pattern pattern) {
        return [=](RowStates& s) { s.conditionFieldChosen(row, mdb::dbText, pattern); };
    };
    // An inactive condition field skips to the next field, and the last one goes to sort field 0.
    // The "beside an enabled connector" cases activate only the row below, since that is what
    // enables the connector. The last sort field leads to cmdSql, txtMax to cmdExe, and an order
    // box to nothing.
    const EnterCase cases[] = {
        {"file name", nothing, at("txtName"), at("cmbTable")},
        {"table", nothing, at("cmbTable"), at("lstSel")},
        {"fields", nothing, at("lstSel"), at("lstSelected")},
        {"outputs", nothing, at("lstSelected"), at("cmbSitem", 0)},
        {"inactive field", nothing, at("cmbSitem", 1), at("cmbSitem", 2)},
        {"inactive last field", nothing, at("cmbSitem", 2), at("cmbKitem", 0)},
        {"active field", activeRow(1, Pattern::Equal), at("cmbSitem", 1), at("cmbPtn", 1)},
        {"pattern", nothing, at("cmbPtn", 0), at("txtKey1", 0)},
        {"key 1 of a range", activeRow(0, Pattern::Range), at("txtKey1", 0), at("txtKey2", 0)},
        {"key 1 beside an enabled connector",
         [](RowStates& s) { s.conditionFieldChosen(1, mdb::dbText, Pattern::Equal); }, at("txtKey1", 0),
         at("optAnd", 0)},
        {"key 1 beside a disabled connector", activeRow(0, Pattern::Equal), at("txtKey1", 0), std::nullopt},
        {"key 1 of the last row", activeRow(2, Pattern::Equal), at("txtKey1", 2), std::nullopt},
        {"key 2 of the last row", activeRow(2, Pattern::Range), at("txtKey2", 2), std::nullopt},
        {"key 2 beside an enabled connector",
         [](RowStates& s) { s.conditionFieldChosen(2, mdb::dbText, Pattern::Equal); }, at("txtKey2", 1),
         at("optAnd", 1)},
        {"inactive sort field", nothing, at("cmbKitem", 3), at("cmbKitem", 4)},
        {"inactive last sort field", nothing, at("cmbKitem", 4), at("cmdSql")},
        {"active sort field", [](RowStates& s) { s.sortFieldChosen(4, true); }, at("cmbKitem", 4), at("cmbKptn", 4)},
        {"maximum count", nothing, at("txtMax"), at("cmdExe")},
        {"order", nothing, at("cmbKptn", 0), std::nullopt},
    };
    for (const EnterCase& c : cases) {
        // Each case starts from a fresh refilled state, so the arrangements never add up.
        RowStates states = refilled();
        c.arrange(states);
        EXPECT_EQ(states.enterTarget(c.from), c.expected) << c.what;
    }
}

}  // namespace

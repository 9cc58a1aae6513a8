/*
 * Tests restoreSetup, which turns a stored AppState, passed through savedSetupOf, into the
 * QuerySetup the window shows. Restoring can be done with or without the table's field list.
 * Without one, entries keep their rows and field types stay unset. With one, types are taken from
 * the fields, entries naming absent or already used fields are skipped and listed, and skippedNote
 * joins those lists into one message. Further tests cover the " *" query mark on table names, the
 * row limit, an empty table name, surplus entries and out-of-range codes.
 */
#include "query/restore_setup.h"
#include "query/table_entry.h"

#include <gtest/gtest.h>

namespace {

using namespace tolvik::query;

// Builds a SearchInfo from field, pattern code, key 1, key 2 and connector code, in that order.
tolvik::app::SearchInfo search(const char16_t* field, int16_t pattern, const char16_t* key1, const char16_t* key2,
                               int16_t connector) {
    return tolvik::app::SearchInfo{QString::fromUtf16(field), pattern, QString::fromUtf16(key1), QString::fromUtf16(key2),
                                   connector};
}

// The stored codes map as the tests below show: sort order 1 to Descending, pattern 6 to Range,
// pattern 7 to Like, connector 1 to Or and 0 to And.
tolvik::app::AppState storedState() {
    tolvik::app::AppState state;
    state.Query.TableName = QStringLiteral("受注");
    state.Query.Items = {{QStringLiteral("得意先")}, {QStringLiteral("件数:カウント<受注番号>")}};
    // The middle key has an empty name, standing for a cleared sort row.
    state.Query.Keys = {{QStringLiteral("得意先"), 1}, {QString(), 0}, {QStringLiteral("受注日"), 0}};
    state.Query.Searches = {search(u"受注日", 6, u"#1#", u"#2#", 1), search(u"得意先", 7, u"'*'", u"", 0)};
    state.SqlDisp = 1;
    state.HeaderOn = 0;
    // An ExcelMaxRows of 0 means no limit; the tests expect limitCount false and maxText "16383".
    state.ExcelMaxRows = 0;
    return state;
}

// The table's fields and types used by the restore tests; "受注日" is the one not consumed by any
// output item.
const QList<FieldEntry> kFields = {
    {QStringLiteral("受注番号"), 4}, {QStringLiteral("受注日"), 8}, {QStringLiteral("得意先"), 10},
    {QStringLiteral("金額"), 5}};

TEST(RestoreSetup, WithoutDatabaseKeepsEverythingPackedFromRowZero) {
    const auto restored = restoreSetup(savedSetupOf(storedState()), std::nullopt);
    ASSERT_TRUE(restored);
    const QuerySetup& setup = restored->setup;
    EXPECT_EQ(setup.tableName, QStringLiteral("受注"));
    ASSERT_EQ(setup.outputs.size(), 2);
    EXPECT_EQ(setup.outputs[1].text, QStringLiteral("件数:カウント<受注番号>"));
    // Without a field list, even a valid extended item gets no type.
    EXPECT_FALSE(setup.outputs[1].fieldType);

    // A key stored with an empty name (a cleared row) finds no entry and leaves its row unset.
    EXPECT_TRUE(setup.sorts[0].set);
    EXPECT_EQ(setup.sorts[0].order, SortOrder::Descending);
    EXPECT_FALSE(setup.sorts[1].set);
    EXPECT_TRUE(setup.sorts[2].set);
    EXPECT_EQ(setup.sorts[2].field, QStringLiteral("受注日"));

    const ConditionRow& row0 = setup.conditions[0];
    EXPECT_TRUE(row0.set);
    EXPECT_EQ(row0.pattern, Pattern::Range);
    // key2Enabled is true only for the Range row, matching the window's rule that key 2 goes with
    // a range.
    EXPECT_TRUE(row0.key2Enabled);
    EXPECT_EQ(row0.key1, QStringLiteral("#1#"));
    EXPECT_EQ(row0.key2, QStringLiteral("#2#"));
    EXPECT_EQ(row0.connector, Connector::Or);
    EXPECT_FALSE(row0.fieldType);
    const ConditionRow& row1 = setup.conditions[1];
    EXPECT_TRUE(row1.set);
    EXPECT_EQ(row1.pattern, Pattern::Like);
    EXPECT_FALSE(row1.key2Enabled);
    EXPECT_EQ(row1.connector, Connector::And);
    EXPECT_FALSE(setup.conditions[2].set);
    // The empty-named key row is listed as skipped even without a database.
    EXPECT_EQ(restored->skippedSortFields, QStringList{QString()});
    EXPECT_TRUE(restored->skippedItems.isEmpty());

    EXPECT_TRUE(setup.showSql);
    EXPECT_FALSE(setup.writeHeader);
    EXPECT_FALSE(setup.limitCount);
    EXPECT_EQ(setup.maxText, QStringLiteral("16383"));
}

TEST(RestoreSetup, WithFieldsTakesTypesAndSkipsWhatTheTableLacks) {
    tolvik::app::AppState state = storedState();
    // "受注番号" is appended again after the count item has already used that field, so it is a
    // duplicate.
    state.Query.Items.append({QStringLiteral("消えた項目")});
    state.Query.Items.append({QStringLiteral("受注番号")});  // already taken by the count
    state.Query.Items.append({QStringLiteral("計:合計<金額>")});
    // Prepending shifts the two stored searches to rows 1 and 2, so row 0 holds the condition
    // whose field is absent.
    state.Query.Searches.prepend(search(u"消えた項目", 0, u"1", u"", 0));
    const auto restored = restoreSetup(savedSetupOf(state), kFields);
    ASSERT_TRUE(restored);
    const QuerySetup& setup = restored->setup;

    ASSERT_EQ(setup.outputs.size(), 3);
    EXPECT_EQ(setup.outputs[0].text, QStringLiteral("得意先"));
    EXPECT_EQ(setup.outputs[0].fieldType, 10);
    EXPECT_EQ(setup.outputs[1].fieldType, 4);
    EXPECT_EQ(setup.outputs[2].text, QStringLiteral("計:合計<金額>"));
    // The extended item takes the type of its bracketed field "金額".
    EXPECT_EQ(setup.outputs[2].fieldType, 5);
    ASSERT_EQ(restored->unusedFields.size(), 1);
    // unusedFields counts only the output items: 得意先, 受注番号 and 金額 are used, which leaves 受注日 even
    // though sorts and conditions name it.
    EXPECT_EQ(restored->unusedFields[0].name, QStringLiteral("受注日"));

    // The condition whose field is gone leaves row 0 unset; the others keep their rows.
    EXPECT_FALSE(setup.conditions[0].set);
    EXPECT_TRUE(setup.conditions[1].set);
    EXPECT_EQ(setup.conditions[1].fieldType, 8);
    EXPECT_EQ(setup.conditions[2].fieldType, 10);

    EXPECT_EQ(restored->skippedItems, (QStringList{QStringLiteral("消えた項目"), QStringLiteral("受注番号")}));
    EXPECT_EQ(restored->skippedSortFields, QStringList{QString()});
    EXPECT_EQ(restored->skippedConditionFields, QStringList{QStringLiteral("消えた項目")});
    // The sort row without a field name left nothing out.
    EXPECT_EQ(skippedNote(*restored),
              QStringLiteral("テーブルにない項目を飛ばしました：出力項目「消えた項目」、出力項目「受注番号」、検索条件「消えた項目」"));
    // A default RestoredSetup yields an empty note.
    EXPECT_TRUE(skippedNote(RestoredSetup{}).isEmpty());
}

TEST(RestoreSetup, QueryMarkAndFlags) {
    struct Case {
        const char16_t* table;
        const char16_t* fromName;
        int16_t maxRows;
        bool limit;
        const char16_t* maxText;
    };
    // "売上 *" loses its query mark, while "売上*" without the space keeps the star. A limit of 0
    // turns the limit off with text "16383"; 16383 and 5 turn it on and show their own numbers.
    const Case cases[] = {
        {u"売上 *", u"売上", 0, false, u"16383"},
        {u"売上", u"売上", 16383, true, u"16383"},
        {u"売上*", u"売上*", 5, true, u"5"},
    };
    for (const Case& c : cases) {
        tolvik::app::AppState state;
        state.Query.TableName = QString::fromUtf16(c.table);
        state.ExcelMaxRows = c.maxRows;
        const auto restored = restoreSetup(savedSetupOf(state), std::nullopt);
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->setup.tableName, QString::fromUtf16(c.fromName));
        EXPECT_EQ(restored->setup.limitCount, c.limit);
        EXPECT_EQ(restored->setup.maxText, QString::fromUtf16(c.maxText));
    }
}

TEST(TableEntry, QueryMark) {
    const std::tuple<const char16_t*, const char16_t*, bool> cases[] = {
        {u"受注", u"受注", false}, {u"受注 *", u"受注", true}, {u"受注*", u"受注*", false}, {u" *", u"", true}};
    for (const auto& [text, name, isQuery] : cases) {
        const TableEntry entry = parseTableEntry(QString::fromUtf16(text));
        EXPECT_EQ(entry.name, QString::fromUtf16(name));
        EXPECT_EQ(entry.isQuery, isQuery);
        EXPECT_EQ(tableEntryText(entry), QString::fromUtf16(text));
    }
}

TEST(RestoreSetup, NoTableChangesNothing) {
    tolvik::app::AppState state = storedState();
    state.Query.TableName.clear();
    // An empty table name makes restoreSetup return nothing, with or without fields, so the window
    // keeps its current setup.
    EXPECT_FALSE(restoreSetup(savedSetupOf(state), std::nullopt));
    EXPECT_FALSE(restoreSetup(savedSetupOf(state), kFields));
}

TEST(RestoreSetup, SurplusAndOutOfRangeEntries) {
    tolvik::app::AppState state;
    state.Query.TableName = QStringLiteral("T");
    // More keys are stored than the test later reads, and five searches, each with pattern 9 and
    // connector -1.
    for (int i = 0; i < 7; ++i) state.Query.Keys.append({QStringLiteral("k%1").arg(i), 0});
    for (int i = 0; i < 5; ++i) state.Query.Searches.append(search(u"s", 9, u"1", u"", -1));
    state.Query.Keys[0].SortOrder = 7;
    const auto restored = restoreSetup(savedSetupOf(state), std::nullopt);
    ASSERT_TRUE(restored);
    // Every sort row is filled from the stored keys in order; sorts[4] holds the fifth key.
    for (const SortRow& row : restored->setup.sorts) EXPECT_TRUE(row.set);
    EXPECT_EQ(restored->setup.sorts[4].field, QStringLiteral("k4"));
    // The out-of-range sort order 7 falls back to Ascending.
    EXPECT_EQ(restored->setup.sorts[0].order, SortOrder::Ascending);
    for (const ConditionRow& row : restored->setup.conditions) {
        EXPECT_TRUE(row.set);
        // Pattern 9 falls back to Equal and connector -1 to Or.
        EXPECT_EQ(row.pattern, Pattern::Equal);
        EXPECT_EQ(row.connector, Connector::Or);
    }
}

}  // namespace

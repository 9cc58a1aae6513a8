/*
 * Checks how cellValueOf turns one CSV field (its text plus whether it was quoted) into an empty,
 * number, text or date cell, how long text is cut to the cell limit, and how spreadsheetText
 * escapes characters XML cannot carry.
 */
#include "cell_value.h"
#include "shared_strings.h"

#include <gtest/gtest.h>

namespace tolvik::xlbridge {
namespace {

std::string describe(const CellValue& value) {
    if (std::holds_alternative<EmptyCell>(value)) return "empty";
    if (const auto* number = std::get_if<NumberCell>(&value)) return "number " + std::string(number->text);
    if (const auto* text = std::get_if<TextCell>(&value)) return "text " + std::string(text->text);
    const auto& date = std::get<DateCell>(value);
    // Indexed by the kind's enumerator value, so these labels must stay in the order date,
    // datetime, time.
    const char* kinds[] = {"date ", "datetime ", "time "};
    char serial[32];
    // Six places show a time of day to the second: 13:45:30 is 49530 of 86400 seconds, 0.573264,
    // and 0:00:01 rounds to 0.000012.
    std::snprintf(serial, sizeof serial, "%.6f", date.serial);
    return kinds[static_cast<int>(date.kind)] + std::string(serial);
}

// Quoting forces text only on what would be a number; a quoted or bare date still becomes a date.
// A value stays text if it has more than 15 digits, overflows a double, has a leading zero, a
// comma or a leading point. Serial 60 is skipped, 1900/02/28 being 59 and 1900/03/01 being 61,
// which puts 2024/01/31 at 45322.
TEST(CellValueTest, GivesEachValueTheTypeASpreadsheetUserExpects) {
    const struct {
        const char* text;
        bool quoted;
        const char* cell;
    } cases[] = {
        {"", false, "empty"},
        {"", true, "empty"},
        {"12", false, "number 12"},
        {"-3.5", false, "number -3.5"},
        {"0.25", false, "number 0.25"},
        {"1.5E+20", false, "number 1.5E+20"},
        {"123456789012345", false, "number 123456789012345"},
        {"1234567890123456", false, "text 1234567890123456"},
        {"1E+400", false, "text 1E+400"},
        {"12", true, "text 12"},
        {"007", true, "text 007"},
        {"007", false, "text 007"},
        {"1,234", false, "text 1,234"},
        {".5", false, "text .5"},
        {"True", true, "text True"},
        {"山田商事", true, "text 山田商事"},
        {"2024/01/31", true, "date 45322.000000"},
        {"2024/01/31", false, "date 45322.000000"},
        {"2024/1/5", true, "date 45296.000000"},
        {"2024/01/31 13:45:30", true, "datetime 45322.573264"},
        {"13:45:30", true, "time 0.573264"},
        {"0:00:01", true, "time 0.000012"},
        {"1900/03/01", true, "date 61.000000"},
        {"1900/02/28", true, "date 59.000000"},
        {"1900/01/01", true, "date 1.000000"},
        {"1899/12/31", true, "text 1899/12/31"},
        {"2024/02/30", true, "text 2024/02/30"},
        {"2024/01/31 25:00:00", true, "text 2024/01/31 25:00:00"},
        {"2024/01/31x", true, "text 2024/01/31x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(cellValueOf(CsvField{c.text, c.quoted})), c.cell) << c.text << (c.quoted ? " quoted" : " bare");
}

TEST(CellValueTest, TextLongerThanACellHoldsIsCutAtACharacter) {
    std::string fits;
    // Each あ is one UTF-16 unit, so fits is exactly at the limit and comes back whole.
    for (int i = 0; i < kCellTextLimit; ++i) fits += "あ";
    const CsvField fitting{fits, true};
    const auto whole = std::get<TextCell>(cellValueOf(fitting));
    EXPECT_TRUE(whole.text == fits);
    EXPECT_FALSE(whole.shortened);

    // A character outside the basic plane counts twice and is not split.
    const CsvField tooLong{fits.substr(3) + "𠮷", true};
    // Dropping one あ leaves one unit of room, and 𠮷 needs two, so the whole character goes rather
    // than half a surrogate pair.
    const auto cut = std::get<TextCell>(cellValueOf(tooLong));
    EXPECT_TRUE(cut.text == fits.substr(3)) << cut.text.size() << " bytes";
    EXPECT_TRUE(cut.shortened);
}

TEST(CellValueTest, TextThatXmlCannotCarryIsEscapedTheSpreadsheetsWay) {
    // Tab and newline pass through. Other control characters become _xHHHH_. A literal _x0041_ has
    // its underscore escaped as _x005F_ so it reads back as written, while _x12_, lacking four hex
    // digits, is left alone.
    EXPECT_EQ(spreadsheetText("a\x01z\tb\nc"), "a_x0001_z\tb\nc");
    EXPECT_EQ(spreadsheetText("_x0041_ and _x12_"), "_x005F_x0041_ and _x12_");
    EXPECT_EQ(spreadsheetText("漢字"), "漢字");
}

}  // namespace
}  // namespace tolvik::xlbridge

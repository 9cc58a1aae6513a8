/*
 * These tests check how each kind of database value is turned into the text of a CSV field,
 * driving one table of cases through two parameterized tests. The first compares the string form
 * with the expected text. The second checks that the byte writer gives the same text encoded in
 * Shift JIS or UTF-8, within the byte count that `valueBytesMax` predicts. Separate tests cover
 * the quoting kind of newer column types and appending to a line in progress.
 */
#include "export/csv_value_text.h"

#include "common/codepage.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tolvik::exporting {
namespace {

// One table row: `what` labels failure messages, `value` is the input, and `text` is the expected
// result written as UTF-8.
struct TextCase {
    const char* what;
    mdb::Value value;
    const char* text;
};

class ValueTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ValueTextTest, GivesTheGeneralTextForm) {
    // The expected text is decoded from UTF-8, so the Japanese case compares real characters
    // rather than raw bytes.
    EXPECT_EQ(valueText(GetParam().value), QString::fromUtf8(GetParam().text)) << GetParam().what;
}

// The bytes a line is built of are that text in the file's code page, within the room asked for.
TEST_P(ValueTextTest, WritesTheSameTextAsBytesInEitherCodePage) {
    const QString text = QString::fromUtf8(GetParam().text);
    for (const app::CsvEncoding encoding : {app::CsvEncoding::ShiftJis, app::CsvEncoding::Utf8}) {
        const qsizetype room = valueBytesMax(GetParam().value, encoding);
        // The buffer is one byte longer than the predicted room and pre-filled with a marker byte,
        // so a writer that overruns by one stays inside the vector while the assertion on `end`
        // reports it.
        std::vector<char> bytes(size_t(room) + 1, '\x7F');
        int replaced = 0;
        // `replaced` is an out-count the writer may raise; every case expects it to stay zero, so
        // each text must be encodable in both code pages.
        const char* end = writeValueBytes(bytes.data(), GetParam().value, encoding, replaced);
        ASSERT_LE(end - bytes.data(), room) << GetParam().what;
        EXPECT_EQ(QByteArray(bytes.data(), end - bytes.data()),
                  encoding == app::CsvEncoding::Utf8 ? text.toUtf8() : CodePage::cp932().encode(text).bytes)
            << GetParam().what;
        EXPECT_EQ(replaced, 0) << GetParam().what;
    }
}

// Currency holds ten-thousandths: 15000 / 10000 gives "1.5", and trailing zeros are dropped.
// Singles keep seven significant digits and doubles fifteen, switching to exponent form at 1E+07
// and 1E+15 or below 0.0001. Dates count days from day zero, which shows as time alone. A negative
// day such as -1.25 reads as 1899/12/29 plus 6 hours. Rounding to the second can carry into the
// next day, as with 1.9999999. OLE bytes and Null both give empty text.
const TextCase kCases[] = {
    {"Null", std::monostate{}, ""},
    {"yes", true, "True"},
    {"no", false, "False"},
    {"byte", uint8_t{255}, "255"},
    {"integer", int16_t{-32768}, "-32768"},
    {"long", int32_t{2147483647}, "2147483647"},
    {"currency whole", Currency{1000000}, "100"},
    {"currency half", Currency{15000}, "1.5"},
    {"currency four places", Currency{12345678}, "1234.5678"},
    {"currency smallest negative step", Currency{-1}, "-0.0001"},
    {"currency zero", Currency{0}, "0"},
    {"currency most negative", Currency{std::numeric_limits<int64_t>::min()},
     "-922337203685477.5808"},
    {"single tenth", 0.1f, "0.1"},
    {"single seven digits", 1234567.0f, "1234567"},
    {"single ten million", 1e7f, "1E+07"},
    {"single largest", std::numeric_limits<float>::max(), "3.402823E+38"},
    {"single small", 1.5e-5f, "1.5E-05"},
    {"single ten thousandth", 0.0001f, "0.0001"},
    {"double tenth", 0.1, "0.1"},
    {"double third", 1.0 / 3.0, "0.333333333333333"},
    {"double fifteen digits", 123456789012345.0, "123456789012345"},
    {"double 1E+15", 1e15, "1E+15"},
    {"double sixteen digits", 1234567890123456.0, "1.23456789012346E+15"},
    {"double ten thousandth", 0.0001, "0.0001"},
    {"double hundred thousandth", 0.00001, "1E-05"},
    {"double negative", -2.5, "-2.5"},
    {"double negative zero", -0.0, "0"},
    {"double three-digit exponent", 1e100, "1E+100"},
    {"double tiny", 1.5e-20, "1.5E-20"},
    {"date", mdb::DateTime{45000}, "2023/03/15"},
    {"date and time", mdb::DateTime{45000.5}, "2023/03/15 12:00:00"},
    {"one-digit hour", mdb::DateTime{45000.25 + 1.0 / 86400}, "2023/03/15 6:00:01"},
    {"time alone", mdb::DateTime{0.75}, "18:00:00"},
    {"day zero", mdb::DateTime{0}, "0:00:00"},
    {"before day zero", mdb::DateTime{-1.25}, "1899/12/29 6:00:00"},
    {"time rounding into the next day", mdb::DateTime{1.9999999}, "1900/01/01"},
    {"time rounding into the next day before day zero", mdb::DateTime{-2.9999999}, "1899/12/29"},
    {"first date", mdb::DateTime{-657434}, "0100/01/01"},
    {"last second", mdb::DateTime{2958465 + 86399.0 / 86400}, "9999/12/31 23:59:59"},
    {"large number", int64_t{std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
    {"decimal one", Decimal::of(100, 2, false), "1"},
    {"decimal every digit", *exactDecimal(u"-0.0784734499180612994241100748"), "-0.0784734499180612994241100748"},
    {"decimal largest", *exactDecimal(u"-79228162514264337593543950335"), "-79228162514264337593543950335"},
    {"decimal smallest step", *exactDecimal(u"-0.0000000000000000000000000001"), "-0.0000000000000000000000000001"},
    {"extended date with a fraction", ExtendedDateTime{637593075123456789}, "2021/06/14 22:45:12.3456789"},
    {"extended date at midnight", ExtendedDateTime{637279488000000000}, "2020/06/17"},
    {"text", QString::fromUtf8("山田商事"), "山田商事"},
    {"text with a double quote", QStringLiteral("5\"x"), "5\"x"},
    {"empty text", QString(), ""},
    {"OLE object", QByteArray("\x89PNG", 4), ""},
};

INSTANTIATE_TEST_SUITE_P(Values, ValueTextTest, testing::ValuesIn(kCases));

// The newer types are quoted, or not, as the classic type nearest them is.
TEST(QuotedTypes, NewerTypesFollowTheirNearestKind) {
    EXPECT_EQ(Type_Cnvt(mdb::dbBigInt), Type_Cnvt(mdb::dbLong));
    EXPECT_EQ(Type_Cnvt(mdb::dbDecimal), 0);
    EXPECT_EQ(Type_Cnvt(mdb::dbDateTimeExtended), 1);
    EXPECT_EQ(Type_Cnvt(mdb::dbGUID), 0);
}

TEST(ValueTextTest, AppendsToTheLineBeingBuilt) {
    QString line = QStringLiteral("a,");
    // The value's text is added straight after the existing content; no separator is inserted.
    appendValueText(line, mdb::Value{int32_t{12}});
    EXPECT_EQ(line, QStringLiteral("a,12"));
}

}  // namespace
}  // namespace tolvik::exporting

/*
 * Tests how typed conversion entries become application state, and how the external converter is
 * run through a scripted launcher and a counting worker. The entry tests pass ConversionEntries to
 * storeConversionEntries and compare the refusal it returns, which holds the message and the box
 * to mend. The fixture tests check the command that was launched, that the wait happens on the
 * worker, and the error text built from the exit code and standard error.
 */
#include "desktop/excel_conversion.h"

#include "support/qt_printers.h"
#include "support/counting_worker.h"
#include "support/scripted_launcher.h"

#include <gtest/gtest.h>

namespace tolvik::desktop {
namespace {

using tolvik::test::ScriptedLauncher;

// The parameters take column before row, but the aggregate's fields run path, sheet, row, column,
// maximum, clear, so the arguments are placed in that order. The sheet is always " 2 " and the
// clear box is always ticked.
ConversionEntries entries(const char* column, const char* row, const char* maximum) {
    return {QStringLiteral("/tmp/集計 表.xlsx"), QStringLiteral(" 2 "), QString::fromUtf8(row),
            QString::fromUtf8(column), QString::fromUtf8(maximum), true};
}

// The cases show the order of the checks: the column's upper bound, then the maximum's upper
// bound, then column and row at least one. So "256","0","99999" is refused for the column although
// row and maximum are out of range too, and an empty maximum passes.
TEST(ConversionEntriesTest, RefusesInTheirOrderWithTheBoxToMend) {
    const struct {
        const char* column;
        const char* row;
        const char* maximum;
        std::optional<ConversionRefusal> refusal;
    } cases[] = {
        {"1", "999", "16383", std::nullopt},
        {"255", "1", "0", std::nullopt},
        {"256", "0", "99999", ConversionRefusal{QStringLiteral("列番号は255以下を入力してください"), ConversionBox::StartCol}},
        {"1", "9999", "16384", ConversionRefusal{QStringLiteral("最大レコード数は16383以下を入力してください"), ConversionBox::Maximum}},
        {"0", "0", "", ConversionRefusal{QStringLiteral("列は１以上を指定してください"), ConversionBox::StartCol}},
        {"3", "", "", ConversionRefusal{QStringLiteral("行は１以上を指定してください"), ConversionBox::StartRow}},
    };
    for (const auto& c : cases) {
        app::AppState state;
        EXPECT_EQ(storeConversionEntries(entries(c.column, c.row, c.maximum), state), c.refusal)
            << c.column << " " << c.row << " " << c.maximum;
    }
}

// The workbook is stored even when the entries are refused. A column over 255 stops before the
// sheet is stored. A missing row is refused after sheet, column, maximum and clear have been
// stored, which leaves StartRow at 0.
TEST(ConversionEntriesTest, StoresTheWorkbookFirstAndTheOtherValuesBeforeTheChecksForOneOrMore) {
    app::AppState state;
    state.SheetName = QStringLiteral("前");
    storeConversionEntries(entries("256", "3", "500"), state);
    EXPECT_EQ(state.ExcelFile, QStringLiteral("/tmp/集計 表.xlsx"));
    EXPECT_EQ(state.SheetName, QStringLiteral("前")) << "refused before the sheet is stored";

    storeConversionEntries(entries("5", "", "500"), state);
    EXPECT_EQ(state.SheetName, QStringLiteral(" 2 ")) << "as typed";
    EXPECT_EQ(state.StartRow, 0);
    EXPECT_EQ(state.StartCol, 5);
    EXPECT_EQ(state.ExcelMaxRows, 500);
    EXPECT_EQ(state.ClearToMax, 1);
}

// The maximum is read as a number, so "000" counts as zero just like the empty text.
TEST(ConversionEntriesTest, TheClearBoxIsAllowedOnlyForAMaximumOtherThanZero) {
    EXPECT_FALSE(clearAllowed(QString()));
    EXPECT_FALSE(clearAllowed(QStringLiteral("0")));
    EXPECT_FALSE(clearAllowed(QStringLiteral("000")));
    EXPECT_TRUE(clearAllowed(QStringLiteral("500")));
}

class ConverterRun : public testing::Test {
protected:
    void SetUp() override {
        state.ConverterPath = QStringLiteral("/opt/tolvik/XLBRIDGE.EXE");
        state.CsvFile = QStringLiteral("/tmp/前回.csv");  // the run's file is converted, not this
        state.ExcelFile = QStringLiteral("/tmp/a.xlsx");
        state.SheetName = QStringLiteral("2");
        state.StartRow = 3;
        state.StartCol = 1;
    }

    // Passes a CSV path of its own, so the expectations show that this argument is converted, not
    // state.CsvFile.
    Result<void> run() {
        return runConverter(launcher, state, QStringLiteral("/tmp/a b.csv"), worker);
    }

    app::AppState state;
    ScriptedLauncher launcher;
    test::CountingWorker worker;
};

TEST_F(ConverterRun, StartsTheConverterWithItsArgumentsAndWaitsForIt) {
    EXPECT_TRUE(run().ok());
    // The scripted launcher records "watch:", the program, a blank and the arguments joined by
    // '|'. The CSV path with its blank stays one argument.
    EXPECT_EQ(launcher.calls, QStringList{QStringLiteral(
                                  "watch: /opt/tolvik/XLBRIDGE.EXE /tmp/a b.csv|/tmp/a.xlsx|-Sheet:2|-Row:3|-Col:1|-NoDisp|-NoSave")});
    EXPECT_EQ(worker.runs, 1);
    EXPECT_EQ(launcher.waits, 1);
}

TEST_F(ConverterRun, AFailureCarriesTheExitCodeAndTheEndOfWhatTheConverterWroteOnStandardError) {
    QString report;
    for (int line = 1; line <= 20; ++line) report += QStringLiteral("line %1\n").arg(line);
    report += QStringLiteral("シート「2」がありません\n");
    launcher.programEnd = {false, 2, report};
    const Result<void> result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().number, 2);
    EXPECT_TRUE(result.error().message.startsWith(QStringLiteral("変換処理に失敗しました（終了コード 2）。\rline 10\r")))
        << result.error().message.toStdString();
    EXPECT_TRUE(result.error().message.endsWith(QStringLiteral("line 20\rシート「2」がありません")));
}

TEST_F(ConverterRun, AConverterThatCannotStartOrIsKilledFails) {
    // When the converter never starts, the message gives the converter path after a '\r'. An end
    // flagged as crashed gives a fixed message with no exit code and no standard error.
    launcher.watchedStarts = false;
    EXPECT_EQ(run().error().message, QStringLiteral("変換プログラムを起動できませんでした。\r/opt/tolvik/XLBRIDGE.EXE"));
    launcher.watchedStarts = true;
    launcher.programEnd = {true, 0, QString()};
    EXPECT_EQ(run().error().message, QStringLiteral("変換処理が異常終了しました。"));
}

}  // namespace
}  // namespace tolvik::desktop

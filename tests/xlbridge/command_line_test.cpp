/*
 * Checks parseCommandLine against the command the desktop side builds from its saved settings,
 * both as an argument list and as one line split at blanks, and against hand-written arguments
 * that must be accepted or refused. Each settings row goes through stateFrom into an
 * app::AppState, through converterCommand to a command, and back through parseCommandLine.
 * expectRequest then compares every field of the resulting request with the row.
 */
#include "command_line.h"
#include "converter_errors.h"

#include "desktop/converter_command.h"
#include "support/qt_printers.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace tolvik::xlbridge {
namespace {

// One converter setup: the CSV and workbook paths, the sheet text as the user typed it, the
// numeric settings as the form stores them, and the sheet choice the parser should make of that
// text.
struct Settings {
    const char* what;
    const char* csv;
    const char* excel;
    const char* sheet;
    int row, column, maxRows, clear;
    SheetChoice expectedSheet;
};

// The numbers are narrowed to int16_t as AppState stores them; every row of kSettings fits, the
// largest value being 16383.
app::AppState stateFrom(const Settings& s) {
    app::AppState state;
    state.ConverterPath = QStringLiteral("/opt/tolvik/XLBRIDGE.EXE");
    state.ExcelFile = QString::fromUtf8(s.excel);
    state.SheetName = QString::fromUtf8(s.sheet);
    state.StartRow = static_cast<int16_t>(s.row);
    state.StartCol = static_cast<int16_t>(s.column);
    state.ExcelMaxRows = static_cast<int16_t>(s.maxRows);
    state.ClearToMax = static_cast<int16_t>(s.clear);
    return state;
}

// The rows cover a numeric sheet, a name with outer blanks that are trimmed, a name starting with
// a digit that stays a name, an empty sheet meaning the first, and a zero maximum with the clear
// box set.
const Settings kSettings[] = {
    {"sheet by number, clear to the maximum", "/d/out.csv", "/d/my book.xlsx", "2", 3, 1, 500, 1, SheetNumber{2}},
    {"maximum without clear", "/d/out.csv", "/d/b.xlsx", "1", 1, 1, 500, 0, SheetNumber{1}},
    {"no maximum: the clear box does not count", "/d/out.csv", "/d/b.xlsx", "1", 9999, 255, 0, 1, SheetNumber{1}},
    {"sheet name with blanks, CSV path with a blank", "/d/my out.csv", "/d/b.xlsx", "  売上 集計 ", 2, 3, 0, 0,
     QStringLiteral("売上 集計")},
    {"sheet name that starts with a digit", "/d/out.csv", "/d/b.xlsx", "2024年", 1, 1, 16383, 1,
     QStringLiteral("2024年")},
    {"no sheet given: the first", "/d/out.csv", "/d/b.xlsx", "", 1, 1, 0, 0, SheetNumber{1}},
};

void expectRequest(const Result<ConversionRequest>& request, const Settings& s) {
    // Asserting first stops a refused request before its fields are read, and prints the parser's
    // reason.
    ASSERT_TRUE(request) << s.what << ": " << request.error().message.toStdString();
    EXPECT_EQ(request->csvPath, QString::fromUtf8(s.csv)) << s.what;
    EXPECT_EQ(request->workbookPath, QString::fromUtf8(s.excel)) << s.what;
    EXPECT_EQ(request->sheet, s.expectedSheet) << s.what;
    EXPECT_EQ(request->startRow, s.row) << s.what;
    EXPECT_EQ(request->startColumn, s.column) << s.what;
    EXPECT_EQ(request->maxRows, s.maxRows) << s.what;
    // Clearing only counts with a non-zero maximum: the third row sets clear to 1 with maxRows 0
    // and expects no clearing.
    EXPECT_EQ(request->clearToMax, s.maxRows != 0 && s.clear == 1) << s.what;
}

TEST(CommandLineTest, ReadsTheArgumentsTheProgramStartsItWith) {
    for (const Settings& s : kSettings)
        expectRequest(parseCommandLine(desktop::converterCommand(stateFrom(s), QString::fromUtf8(s.csv)).arguments), s);
}

// The same command as one line, split the way a shell or a Windows program splits it: a sheet
// name with a blank then arrives in two arguments.
TEST(CommandLineTest, ReadsTheProgramsCommandLineSplitAtBlanks) {
    for (const Settings& s : kSettings) {
        QStringList words =
            QProcess::splitCommand(desktop::converterCommand(stateFrom(s), QString::fromUtf8(s.csv)).commandLine());
        ASSERT_FALSE(words.isEmpty()) << s.what;
        // The first word is the program's path, which parseCommandLine does not take.
        words.removeFirst();
        expectRequest(parseCommandLine(words), s);
    }
}

TEST(CommandLineTest, TakesOptionNamesInAnyCaseAndDefaultsToTheFirstCell) {
    const auto request = parseCommandLine({QStringLiteral("a.csv"), QStringLiteral("b.xlsx"),
                                           QStringLiteral("-sheet:集計"), QStringLiteral("-MAX:20"),
                                           QStringLiteral("-clear")});
    ASSERT_TRUE(request) << request.error().message.toStdString();
    EXPECT_EQ(request->sheet, SheetChoice{QStringLiteral("集計")});
    EXPECT_EQ(request->startRow, 1);
    EXPECT_EQ(request->startColumn, 1);
    // -MAX: in capitals is read like -Max:, and -clear in lower case is accepted because a
    // non-zero maximum comes with it.
    EXPECT_EQ(request->maxRows, 20);
    EXPECT_TRUE(request->clearToMax);
}

// A single file name, or an empty second one, means a file is missing. A third bare argument
// counts as an unknown option. A number with trailing characters or no digits is reported as out
// of range. -Clear without a non-zero -Max:, a repeated option, and a value after a flag such as
// -NoDisp are each refused.
TEST(CommandLineTest, RefusesWhatItCannotReadWithTheReason) {
    const struct {
        QStringList arguments;
        const char* reason;
    } cases[] = {
        {{}, "ＣＳＶファイル名とＥｘｃｅｌファイル名を指定してください"},
        {{"a.csv", "-Sheet:1"}, "ＣＳＶファイル名とＥｘｃｅｌファイル名を指定してください"},
        {{"a.csv", "", "-Sheet:1", "-Row:1", "-Col:1", "-NoDisp", "-NoSave"}, "Ｅｘｃｅｌファイル名が空です"},
        {{"a.csv", "b.xlsx", "c.xlsx"}, "不明なオプションです: c.xlsx"},
        {{"a.csv", "b.xlsx", "-Row:0"}, "-Row: には 1 から 1048576 までの数を指定してください（0）"},
        {{"a.csv", "b.xlsx", "-Col:16385"}, "-Col: には 1 から 16384 までの数を指定してください（16385）"},
        {{"a.csv", "b.xlsx", "-Row:3x"}, "-Row: には 1 から 1048576 までの数を指定してください（3x）"},
        {{"a.csv", "b.xlsx", "-Row:"}, "-Row: には 1 から 1048576 までの数を指定してください（）"},
        {{"a.csv", "b.xlsx", "-Sheet:0"}, "-Sheet: のシート番号は 1 から 255 までで指定してください（0）"},
        {{"a.csv", "b.xlsx", "-Clear"}, "-Clear は 0 以外の -Max: と一緒に指定してください"},
        {{"a.csv", "b.xlsx", "-Max:0", "-Clear"}, "-Clear は 0 以外の -Max: と一緒に指定してください"},
        {{"a.csv", "b.xlsx", "-Row:1", "-Row:2"}, "-Row が二度指定されています"},
        {{"a.csv", "b.xlsx", "-Start:A1"}, "不明なオプションです: -Start:A1"},
        {{"a.csv", "b.xlsx", "-NoDisp:1"}, "不明なオプションです: -NoDisp:1"},
    };
    for (const auto& c : cases) {
        const auto request = parseCommandLine(c.arguments);
        ASSERT_FALSE(request) << c.reason;
        // Every refusal carries error number 2, whatever the reason.
        EXPECT_EQ(request.error().number, 2) << c.reason;
        // startsWith and endsWith, because the message is the reason followed by the usage text.
        EXPECT_TRUE(request.error().message.startsWith(QString::fromUtf8(c.reason))) << request.error().message.toStdString();
        EXPECT_TRUE(request.error().message.endsWith(usageText())) << c.reason;
    }
}

}  // namespace
}  // namespace tolvik::xlbridge

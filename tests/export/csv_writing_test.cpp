/*
 * Tests writeCsv by handing it an in-memory TableRows snapshot and the recording fakes from
 * export_fakes.h, then reading back the bytes written to a temporary path whose name holds
 * Japanese text and a space. Each test sets HeaderOn, MaxCount or CsvCharset on the fixture's
 * AppState before calling run. run turns those fields into RunInputs through inputsOf, adds a
 * per-column quoting list, and passes CancelReq and the seams. Afterwards the fakes show what the
 * prompter displayed, how the progress window was opened, counted, hidden and closed, and how the
 * screen saver was switched.
 */
#include "export/csv_writing.h"
#include "export/prompted_quote_question.h"

#include "export_fakes.h"
#include "support/scripted_prompter.h"

#include "common/codepage.h"
#include "common/error_catalog.h"

#include <QFile>
#include <QTemporaryDir>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace tolvik::exporting {
namespace {

using test::RecordingProgress;
using test::RecordingScreenSaver;
using test::ScriptedPreview;
using test::TableRows;
using tolvik::test::ScriptedPrompter;

// Returns an empty array when the file cannot be opened, so a missing file fails a byte comparison
// instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QStringList linesOf(const QByteArray& bytes) {
    // The trailing CRLF after the last record leaves one empty element, which is dropped, so
    // "1\r\n2\r\n" gives {"1","2"}.
    QStringList lines = CodePage::cp932().decode(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

std::vector<std::vector<mdb::Value>> numberedRecords(int count) {
    std::vector<std::vector<mdb::Value>> records;
    for (int i = 1; i <= count; ++i) records.push_back({int32_t{i}});
    return records;
}

class WriteCsvTest : public testing::Test {
protected:
    // The state is read when run is called, so a test must set HeaderOn, MaxCount or CsvCharset
    // before calling it; quoted holds one flag per column.
    ExportResult run(TableRows& rows, const QList<bool>& quoted) {
        return writeCsv(rows, test::inputsOf(state, quoted, path), state.CancelReq, seams);
    }
    QStringList writtenLines() const { return linesOf(readAll(path)); }

    QTemporaryDir dir;
    // A test that reassigns path changes where both run and writtenLines look.
    QString path = dir.filePath(QStringLiteral("出力 ファイル.csv"));
    app::AppState state;
    ScriptedPrompter prompter;
    ScriptedPreview preview;
    // Members are built in declaration order, and progress, question, worker and seams hold
    // references to members declared above them, so this order must stay.
    RecordingProgress progress{state};
    PromptedQuoteQuestion question{prompter, progress};
    RecordingScreenSaver screenSaver;
    test::RecordingCheckFailure checkFailure;
    test::WatchedWorker worker{state, progress};
    ExportSeams seams{prompter, checkFailure, preview, progress, question, screenSaver, worker};
};

TEST_F(WriteCsvTest, WritesTheExampleLineWithHeader) {
    state.HeaderOn = 1;
    TableRows rows({QStringLiteral("得意先"), QStringLiteral("数量"), QStringLiteral("件数")},
                   {{QStringLiteral("山田商事"), int32_t{12}, int32_t{3}}});
    // Only the first column is quoted, so 山田商事 gets quotes and 12 and 3 do not; the header names
    // are written bare whatever the flags say.
    EXPECT_EQ(run(rows, {true, false, false}), ExportResult::Written);
    EXPECT_EQ(readAll(path), CodePage::cp932().encode(QStringLiteral("得意先,数量,件数\r\n\"山田商事\",12,3\r\n")).bytes);
    EXPECT_TRUE(rows.closed);
    EXPECT_FALSE(progress.isOpen);
    // The screen saver is switched off for the write and back on afterwards.
    EXPECT_EQ(screenSaver.switches, (QList<bool>{false, true}));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(WriteCsvTest, WithoutHeaderTheFirstLineIsTheFirstRecord) {
    // HeaderOn is left as AppState starts it, and the expected output has no header line.
    TableRows rows({QStringLiteral("n")}, numberedRecords(2));
    EXPECT_EQ(run(rows, {false}), ExportResult::Written);
    EXPECT_EQ(writtenLines(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(WriteCsvTest, StopsAtTheMaximumCountWhileTheTotalShowsTheWholeResult) {
    // MaxCount caps the written lines. progress.total still shows all 20000 counted records, while
    // progress.count stops at the last record written.
    state.MaxCount = 16383;
    TableRows rows({QStringLiteral("n")}, numberedRecords(20000));
    EXPECT_EQ(run(rows, {false}), ExportResult::Written);
    const QStringList lines = writtenLines();
    ASSERT_EQ(lines.size(), 16383);
    EXPECT_EQ(lines.last(), QStringLiteral("16383"));
    EXPECT_EQ(progress.count, 16383);
    EXPECT_EQ(progress.total, 20000);
}

TEST_F(WriteCsvTest, MaximumCountZeroWritesEveryRecord) {
    // MaxCount is left as AppState starts it, and all 300 records are expected, so that starting
    // value does not limit the run.
    TableRows rows({QStringLiteral("n")}, numberedRecords(300));
    EXPECT_EQ(run(rows, {false}), ExportResult::Written);
    EXPECT_EQ(writtenLines().size(), 300);
}

TEST_F(WriteCsvTest, QuotesOnlyWhereTheColumnSaysAndWritesNullAsNothingOrEmptyQuotes) {
    TableRows rows({QStringLiteral("yes"), QStringLiteral("int"), QStringLiteral("long"),
                    QStringLiteral("cur"), QStringLiteral("dbl"), QStringLiteral("text"),
                    QStringLiteral("maxdate")},
                   {{true, int16_t{7}, int32_t{8}, Currency{15000}, 2.5, QStringLiteral("a"),
                     mdb::DateTime{45000}},
                    {false, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{},
                     std::monostate{}, std::monostate{}}});
    // The flags quote the Yes/No and Integer columns and the text column. In the expected line,
    // Currency{15000} reads as 1.5 (15000 / 10000), and the DateTime is written as a date alone in
    // yyyy/MM/dd form.
    EXPECT_EQ(run(rows, {true, true, false, false, false, true, false}), ExportResult::Written);
    // In the null record, False is still a value. Quoted null columns give "" and bare ones give
    // nothing, which leaves the run of commas.
    EXPECT_EQ(writtenLines(), (QStringList{QStringLiteral("\"True\",\"7\",8,1.5,2.5,\"a\",2023/03/15"),
                                           QStringLiteral("\"False\",\"\",,,,\"\",")}));
}

TEST_F(WriteCsvTest, YesReplacesDoubleQuotesInThisAndEveryLaterValueAskingOnce) {
    // The x"y in the first record sits in a bare column and raises no question. The question comes
    // first with 5"x in the quoted column and shows that value.
    TableRows rows({QStringLiteral("t"), QStringLiteral("bare")},
                   {{QStringLiteral("plain"), QStringLiteral("x\"y")},
                    {QStringLiteral("5\"x"), QStringLiteral("b")},
                    {QStringLiteral("\"a\"\""), QStringLiteral("c")}});
    prompter.answers = {PromptAnswer::Yes};
    EXPECT_EQ(run(rows, {true, false}), ExportResult::Written);
    // Yes turns every double quote into an apostrophe, in that value and in each later quoted
    // value, without asking again: "a"" becomes 'a''.
    EXPECT_EQ(writtenLines(), (QStringList{QStringLiteral("\"plain\",x\"y"), QStringLiteral("\"5'x\",b"),
                                           QStringLiteral("\"'a''\",c")}));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("データ中に[\"]が含まれています。\n［’］に置き換えますか？\n5\"x"));
    EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompter.shown[0].title, Prompter::applicationTitle());
    // The progress window is hidden while the question shows and is shown again after the answer.
    EXPECT_EQ(progress.events, (QStringList{QStringLiteral("hide"), QStringLiteral("show")}));
}

TEST_F(WriteCsvTest, NoKeepsDoubleQuotesUndoubledAskingOnce) {
    TableRows rows({QStringLiteral("t")}, {{QStringLiteral("5\"x")}, {QStringLiteral("\"")}});
    prompter.answers = {PromptAnswer::No};
    EXPECT_EQ(run(rows, {true}), ExportResult::Written);
    // With No, quotes are kept and not doubled, so 5"x is written as "5"x" and a lone quote as
    // three quotes; the second record brings no new question.
    EXPECT_EQ(writtenLines(), (QStringList{QStringLiteral("\"5\"x\""), QStringLiteral("\"\"\"")}));
    EXPECT_EQ(prompter.shown.size(), 1);
}

TEST_F(WriteCsvTest, CancelAfterAHundredLinesKeepsThemAndClosesTheFile) {
    state.HeaderOn = 1;
    // setCount raises CancelReq once it reaches 100, so records 1 to 100 and the header stay in
    // the file, which is closed, giving 101 lines.
    progress.cancelAtCount = 100;
    TableRows rows({QStringLiteral("n")}, numberedRecords(1000));
    EXPECT_EQ(run(rows, {false}), ExportResult::Cancelled);
    const QStringList lines = writtenLines();
    ASSERT_EQ(lines.size(), 101);
    EXPECT_EQ(lines.first(), QStringLiteral("n"));
    EXPECT_EQ(lines.last(), QStringLiteral("100"));
    EXPECT_TRUE(rows.closed);
    EXPECT_EQ(screenSaver.switches, (QList<bool>{false, true}));
}

TEST_F(WriteCsvTest, NoRecordTellsSoAndLeavesAnExistingFileUntouched) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content\r\n");
    old.close();
    TableRows rows({QStringLiteral("n")}, {});
    // With no records the run stops before writing. The old bytes stay, the progress window is
    // never opened (total keeps -1), and the screen saver is never touched.
    EXPECT_EQ(run(rows, {false}), ExportResult::NotWritten);
    EXPECT_EQ(readAll(path), QByteArray("old content\r\n"));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("該当データが１件も存在しません"));
    EXPECT_EQ(progress.total, -1);
    EXPECT_TRUE(rows.closed);
    EXPECT_TRUE(screenSaver.switches.isEmpty());
}

TEST_F(WriteCsvTest, AFileThatCannotBeOpenedEndsTheRun) {
    // Opening a folder for writing fails. The message has a fixed first line and then the reason,
    // which names the folder. The screen saver is still untouched, so the open comes before it is
    // switched off.
    path = dir.path();  // a folder
    TableRows rows({QStringLiteral("n")}, numberedRecords(3));
    EXPECT_EQ(run(rows, {false}), ExportResult::NotWritten);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("出力（ＣＳＶ）ファイルが開けませんでした\n")));
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("フォルダ"))) << prompter.shown[0].text.toStdString();
    EXPECT_FALSE(progress.isOpen);
    EXPECT_TRUE(rows.closed);
    EXPECT_TRUE(screenSaver.switches.isEmpty());
}

TEST_F(WriteCsvTest, AFullDiskIsReportedAndNoFileIsMade) {
    TableRows rows({QStringLiteral("n")}, numberedRecords(200000));
    // From here until the end of the test, writes past 64 KiB fail with EFBIG and SIGXFSZ is
    // ignored; the destructor restores both. 200000 numbered lines are far larger than the limit.
    const test::FileSizeLimit limit(64 * 1024);
    EXPECT_EQ(run(rows, {false}), ExportResult::NotWritten);
    ASSERT_EQ(prompter.shown.size(), 1);
    // The reason follows in the system's words: here the limit, not a full disk.
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("出力（ＣＳＶ）ファイルへの書き込みに失敗しました。\nファイルは作成していません。\n"
                             "ファイルの大きさの上限に達しました。(%1) %2")
                  .arg(QString::fromLocal8Bit(std::strerror(EFBIG)), path));
    // A count below the record total shows that writing stops at the first failed write.
    EXPECT_LT(progress.count, 200000) << "writing goes on after the first failure";
    EXPECT_EQ(screenSaver.switches, (QList<bool>{false, true}));
}

TEST_F(WriteCsvTest, ARowThatCannotBeReadEndsTheRunWithTheDamageMessageAndKeepsTheOldFile) {
    const QString incomplete =
        QStringLiteral("出力（ＣＳＶ）ファイルへの書き込みに失敗しました。\n元のファイルはそのまま残っています。");
    // countingFails makes moveLast fail, and unreadable 0 makes moveFirst fail. unreadable 2 makes
    // the second moveNext fail, after records 1 and 2 were read. Only that last case, where
    // writing had begun, adds the message that the original file is kept.
    const struct {
        const char* what;
        bool countingFails;
        std::size_t unreadable;
        QStringList shown;  // after the damage message
    } cases[] = {
        {"while counting", true, SIZE_MAX, {}},
        {"at the first record", false, 0, {}},
        {"after two records", false, 2, {incomplete}},
    };
    // The fixture is shared by all cases, so each case rewrites the old file and clears the
    // prompter and screen saver records first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old\r\n");
        old.close();
        prompter.shown.clear();
        screenSaver.switches.clear();
        state.HeaderOn = 1;
        TableRows rows({QStringLiteral("n")}, numberedRecords(5));
        rows.countingFails = c.countingFails;
        rows.unreadable = c.unreadable;
        EXPECT_EQ(run(rows, {false}), ExportResult::NotWritten);
        EXPECT_EQ(readAll(path), QByteArray("old\r\n"));
        ASSERT_EQ(prompter.shown.size(), 1 + c.shown.size());
        EXPECT_EQ(prompter.shown[0].text, QStringLiteral("壊れています"));
        for (qsizetype i = 0; i < c.shown.size(); ++i) EXPECT_EQ(prompter.shown[i + 1].text, c.shown[i]);
        EXPECT_FALSE(progress.isOpen);
        EXPECT_TRUE(rows.closed);
        // The records are cleared per case, so an even count means each switch off was paired with
        // a switch back on.
        EXPECT_EQ(screenSaver.switches.size() % 2, 0) << "the screen saver is back on";
    }
}

// No table holds such a value and the engine reports every overflow, so this is only the last
// guard: a number without text ends the run as a damaged row does, never as "0" or nothing.
TEST_F(WriteCsvTest, ANumberWithoutTextEndsTheRunAndKeepsTheOldFile) {
    const double infinity = std::numeric_limits<double>::infinity();
    const mdb::Value values[] = {infinity, -infinity, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(), mdb::DateTime{infinity}, mdb::DateTime{1e10}};
    for (const mdb::Value& value : values) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old\r\n");
        old.close();
        prompter.shown.clear();
        // Record 1 is valid and only record 2 holds the value, so the run fails partway through.
        // The old file must still survive, and the first message names the column 率.
        TableRows rows({QStringLiteral("番号"), QStringLiteral("率")}, {{int32_t{1}, 0.5}, {int32_t{2}, value}});
        EXPECT_EQ(run(rows, {false, true}), ExportResult::NotWritten);
        EXPECT_EQ(readAll(path), QByteArray("old\r\n"));
        ASSERT_FALSE(prompter.shown.isEmpty());
        EXPECT_EQ(prompter.shown[0].text, numberWithoutText(QStringLiteral("率")).message);
        EXPECT_TRUE(rows.closed);
    }
}

TEST_F(WriteCsvTest, CountsTheValuesWhoseCharactersShiftJisCannotHold) {
    state.HeaderOn = 1;
    // 髙 and ① exist in CP932 and are kept, while each 😀 and the € become "?". The count is of
    // values, not characters: a😀b, Ω€ and 😀😀 make 3.
    TableRows rows({QStringLiteral("名前"), QStringLiteral("メモ")},
                   {{QStringLiteral("髙橋①"), QStringLiteral("ok")},
                    {QStringLiteral("a😀b"), QStringLiteral("Ω€")},
                    {QStringLiteral("x"), QStringLiteral("😀😀")}});
    EXPECT_EQ(run(rows, {true, true}), ExportResult::Written);
    EXPECT_EQ(writtenLines(), (QStringList{QStringLiteral("名前,メモ"), QStringLiteral("\"髙橋①\",\"ok\""),
                                           QStringLiteral("\"a?b\",\"Ω?\""), QStringLiteral("\"x\",\"??\"")}));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral(" 3 件"))) << prompter.shown[0].text.toStdString();
}

TEST_F(WriteCsvTest, Utf8FilesStartWithAByteOrderMarkAndKeepEveryCharacter) {
    state.CsvCharset = app::CsvEncoding::Utf8;
    TableRows rows({QStringLiteral("t")}, {{QStringLiteral("a😀€髙")}});
    EXPECT_EQ(run(rows, {true}), ExportResult::Written);
    // UTF-8 output starts with the byte order mark EF BB BF and keeps every character, so no loss
    // message is shown.
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF\"") + QStringLiteral("a😀€髙").toUtf8() + "\"\r\n");
    EXPECT_TRUE(prompter.shown.isEmpty());
}

}  // namespace
}  // namespace tolvik::exporting

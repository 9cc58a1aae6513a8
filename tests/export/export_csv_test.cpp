/*
 * Runs ExportCsv end to end on a database made during the test. SetUp writes a 商品 table with two
 * rows through mkmdb and opens it into the AppState. It also fills a QuerySetup that outputs all
 * three columns, sorted by コード descending. Each test then changes the setup or the state and calls
 * run with a fixed clock and the same recording seams as the writing tests. It checks the CSV,
 * read back as CP932, together with what the state, preview, progress, worker and check-failure
 * fakes recorded.
 */
#include "export/export_csv.h"
#include "export/prompted_quote_question.h"

#include "export_fakes.h"
#include "mkmdb.h"
#include "support/qt_printers.h"
#include "support/scripted_prompter.h"

#include "common/codepage.h"
#include "mdb/database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvik::exporting {
namespace {

using test::RecordingCheckFailure;
using test::RecordingProgress;
using test::RecordingScreenSaver;
using test::ScriptedPreview;
using tolvik::test::ScriptedPrompter;

// An unopenable or missing file reads as an empty string.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return CodePage::cp932().decode(file.readAll());
}

// The whole run on a small database: 商品 with a code, a name and a price.
class ExportCsvTest : public testing::Test {
protected:
    void SetUp() override {
        mkmdb::Database fixture;
        auto& goods = fixture.addTable("商品", {{"コード", mkmdb::dbLong}, {"名前", mkmdb::dbText, 30},
                                              {"価格", mkmdb::dbCurrency}});
        goods.addRow({1, "りんご", mkmdb::currency(120)});
        // The second currency argument is in ten-thousandths, so the price is written as 80.5 (80
        // + 5000 / 10000).
        goods.addRow({2, "みかん", mkmdb::currency(80, 5000)});
        const QString path = dir.filePath(QStringLiteral("商品.mdb"));
        ASSERT_TRUE(fixture.write(path.toStdString()).ok());
        auto database = mdb::Database::open(path);
        ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
        state.Database = *database;

        setup.tableName = QStringLiteral("商品");
        setup.outputs = {{QStringLiteral("コード"), mdb::dbLong}, {QStringLiteral("名前"), mdb::dbText},
                         {QStringLiteral("価格"), mdb::dbCurrency}};
        // Sorting descending puts コード 2 before 1 in every expected output.
        setup.sorts[0] = {true, QStringLiteral("コード"), query::SortOrder::Descending};
    }

    ExportResult run() { return ExportCsv(setup, csv, state, clock, seams); }

    QTemporaryDir dir;
    QString csv = dir.filePath(QStringLiteral("商品.csv"));
    app::AppState state;
    query::QuerySetup setup;
    FixedClock clock{QDate(2024, 3, 5)};
    ScriptedPrompter prompter;
    RecordingCheckFailure checkFailure;
    ScriptedPreview preview;
    RecordingProgress progress{state};
    PromptedQuoteQuestion question{prompter, progress};
    RecordingScreenSaver screenSaver;
    test::WatchedWorker worker{state, progress};
    ExportSeams seams{prompter, checkFailure, preview, progress, question, screenSaver, worker};
};

TEST_F(ExportCsvTest, TakesTheFlagsFromTheWindowAndWritesTheRows) {
    setup.writeHeader = true;
    // The run copies the window's flags into the state: SqlDisp drops to 0 because showSql is
    // false, and HeaderOn becomes 1 from writeHeader.
    state.SqlDisp = 1;
    EXPECT_EQ(run(), ExportResult::Written);
    EXPECT_EQ(state.SqlDisp, 0);
    EXPECT_EQ(state.HeaderOn, 1);
    EXPECT_TRUE(preview.shownSql.isEmpty()) << "no preview without ＳＱＬ表示";
    EXPECT_EQ(readText(csv), QStringLiteral("コード,名前,価格\r\n2,\"みかん\",80.5\r\n1,\"りんご\",120\r\n"));
}

TEST_F(ExportCsvTest, ThePreviewShowsTheStatementAndMayCancel) {
    setup.showSql = true;
    // A CancelReq left set before the run still ends in Written, so the run clears it before
    // starting.
    state.CancelReq = 1;
    EXPECT_EQ(run(), ExportResult::Written) << "a cancel left from before does not count";
    EXPECT_EQ(preview.shownSql, QStringLiteral("SELECT コード,名前,価格  FROM 商品 ORDER BY コード DESC"));

    QFile::remove(csv);
    // The second run is cancelled at the preview, before the progress window opens, so total still
    // holds 2 from the first run.
    preview.cancel = true;
    EXPECT_EQ(run(), ExportResult::NotWritten);
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_EQ(progress.total, 2) << "the progress window of the first run only";
}

// The statement is opened and its rows counted on the worker while the progress window shows;
// a cancel there ends the run with no file touched and nothing more to tell.
TEST_F(ExportCsvTest, TheProgressWindowShowsWhileTheStatementIsReadAndItsCancelLeavesTheFile) {
    EXPECT_EQ(run(), ExportResult::Written);
    // The window was already open when the statement's work reached the worker.
    EXPECT_EQ(worker.progressShown, (QList<bool>{true}));
    QFile old(csv);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("old\r\n");
    old.close();
    // cancelAtStart raises CancelReq as the work begins. The run ends Cancelled with the window
    // closed, no prompt and the old file's text kept.
    worker.cancelAtStart = true;
    EXPECT_EQ(run(), ExportResult::Cancelled);
    EXPECT_FALSE(progress.isOpen);
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(readText(csv), QStringLiteral("old\r\n"));
}

TEST_F(ExportCsvTest, ARefusedSetUpGoesToTheStatusLine) {
    // A text that is not a number, compared with the Long column コード, is refused before any
    // statement is built. The message goes to the check-failure display and not to the prompter.
    setup.conditions[0] = {true, QStringLiteral("コード"), mdb::dbLong, query::Pattern::Equal,
                           QStringLiteral("x"), {}, false, query::Connector::And};
    EXPECT_EQ(run(), ExportResult::NotWritten);
    ASSERT_EQ(checkFailure.shown.size(), 1);
    EXPECT_EQ(checkFailure.shown[0].message, QStringLiteral("数字を入力してください"));
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_FALSE(QFile::exists(csv));
}

TEST_F(ExportCsvTest, TheMaximumCountComesFromTheWindow) {
    state.MaxCount = 0;
    // The window's limit is copied into state.MaxCount, and only the first row in sort order, コード
    // 2, is written.
    setup.limitCount = true;
    setup.maxText = QStringLiteral("1");
    EXPECT_EQ(run(), ExportResult::Written);
    EXPECT_EQ(state.MaxCount, 1);
    EXPECT_EQ(readText(csv), QStringLiteral("2,\"みかん\",80.5\r\n"));
}

TEST_F(ExportCsvTest, AStatementTheEngineRefusesIsShownAndTouchesNoFile) {
    QFile old(csv);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old\r\n");
    old.close();
    // The engine refuses the statement. Its message is shown under the application title, and the
    // old file keeps its text.
    setup.outputs.append({QStringLiteral("在庫"), mdb::dbLong});  // not a field of the table
    EXPECT_EQ(run(), ExportResult::NotWritten);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_FALSE(prompter.shown[0].text.isEmpty());
    EXPECT_EQ(prompter.shown[0].title, Prompter::applicationTitle());
    EXPECT_EQ(readText(csv), QStringLiteral("old\r\n"));
}

// Yes/No, Integer, Date, Text and Memo values are written between double quotes, so that a
// spreadsheet keeps them as written; every other type is written bare.
TEST_F(ExportCsvTest, QuotesTheTypesASpreadsheetWouldOtherwiseReadDifferently) {
    struct Case {
        const char* field;
        mkmdb::TypeCode type;
        mkmdb::Value value;
        const char* written;
    };
    const Case cases[] = {
        {"yesno", mkmdb::dbBoolean, true, "\"True\""},
        {"byte", mkmdb::dbByte, 7, "7"},
        {"integer", mkmdb::dbInteger, -300, "\"-300\""},
        {"long", mkmdb::dbLong, 70000, "70000"},
        {"currency", mkmdb::dbCurrency, mkmdb::currency(1, 5000), "1.5"},
        {"single", mkmdb::dbSingle, 0.5, "0.5"},
        {"double", mkmdb::dbDouble, 2.25, "2.25"},
        {"date", mkmdb::dbDate, mkmdb::dateTime(2023, 3, 15), "\"2023/03/15\""},
        {"text", mkmdb::dbText, "007", "\"007\""},
        {"memo", mkmdb::dbMemo, "長い", "\"長い\""},
        {"picture", mkmdb::dbLongBinary, QByteArray("\x89PNG"), ""},
    };
    std::vector<mkmdb::Column> columns;
    std::vector<mkmdb::Value> row;
    setup.outputs.clear();
    QStringList expected;
    // columns, row, outputs and expected are filled in step, so position i of each belongs to the
    // same case and the written line is expected.join(",").
    for (const Case& c : cases) {
        columns.push_back({c.field, c.type});
        row.push_back(c.value);
        setup.outputs.append({QString::fromUtf8(c.field), c.type});
        expected << QString::fromUtf8(c.written);
    }
    mkmdb::Database fixture;
    fixture.addTable("型", columns).addRow(row);
    const QString path = dir.filePath(QStringLiteral("型.mdb"));
    ASSERT_TRUE(fixture.write(path.toStdString()).ok());
    auto database = mdb::Database::open(path);
    ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
    state.Database = *database;
    setup.tableName = QStringLiteral("型");
    // The one-row 型 table has no コード column, so the sort from SetUp is cleared.
    setup.sorts[0] = {};

    EXPECT_EQ(run(), ExportResult::Written);
    EXPECT_EQ(readText(csv), expected.join(u',') + QStringLiteral("\r\n"));
}

}  // namespace
}  // namespace tolvik::exporting

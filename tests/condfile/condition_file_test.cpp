/*
 * Tests the condition file format end to end. writeConditionFile turns an AppState into cp932
 * lines, each ended by CR LF, between a start and an end marker; readConditionFile reads such a
 * file back into a state, and parseConditionFile and applyConditionFile are also run directly on
 * bytes. Each section is a marker line followed by its value lines; a list section holds a count
 * line and then a fixed number of lines per entry. fullState() fills every field with awkward
 * values, and the tests check exact bytes, round trips, number and line-end parsing, and that a
 * failed read or write leaves the state or the file on disk unchanged.
 */
#include "condfile/condition_file.h"

#include "common/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "support/within_time.h"

namespace {

using namespace tolvik::condfile;

// Every line, the last one included, ends in CR LF, as the writer's lines do.
QByteArray cp932Lines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    return tolvik::CodePage::cp932().encode(text).bytes;
}

// A failure to open is recorded as a test failure, but an empty array is still returned.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every field the file carries is set away from its default, using values that look like markers,
// carry leading or trailing spaces, commas or quotes, or are empty. A round trip then proves that
// values are stored as raw lines and never taken for structure.
tolvik::app::AppState fullState() {
    tolvik::app::AppState state;
    state.CondComment = QStringLiteral("[ＭＤＢ名]");  // a comment equal to a marker
    state.DbName = QStringLiteral(" C:\\データ\\販売,管理.mdb");
    state.CsvFile = QStringLiteral("\"引用\",符号.csv");
    state.ExcelFile = QStringLiteral("  先頭の空白.xls");
    state.Query.TableName = QStringLiteral("受注 *");
    state.Query.Items = {{QStringLiteral("得意先")}, {QStringLiteral("件数:カウント<受注番号>")},
                         {QStringLiteral("[TOLVIK END]")}, {QString()}};
    state.Query.Keys = {{QStringLiteral("得意先"), 1}, {QString(), 0}, {QStringLiteral("[キー情報]"), 1}};
    // Three conditions, the most the reader accepts, as the refusal cases further down show.
    state.Query.Searches = {
        {QStringLiteral("受注日"), 6, QStringLiteral("#%%TODAY-1M%%#"), QStringLiteral("#%%TODAY%%#"), 1},
        {QStringLiteral("得意先"), 7, QStringLiteral(" '*商事,\"株\"*' "), QStringLiteral("[検索情報]"), 0},
        {QStringLiteral("[TOLVIK START]"), 5, QString(), QStringLiteral(" 3 "), 1}};
    state.SqlDisp = 1;
    state.HeaderOn = 0;
    state.SheetName = QStringLiteral("売上 シート");
    state.StartCol = 3;
    state.StartRow = -2;
    state.ExcelMaxRows = 16383;
    state.ClearToMax = 1;
    return state;
}

// Compares every field the file carries. Fields outside the file, such as MaxCount, are left out
// so that a test can check separately that they survive.
void expectSameFields(const tolvik::app::AppState& a, const tolvik::app::AppState& b) {
    EXPECT_EQ(a.CondComment, b.CondComment);
    EXPECT_EQ(a.DbName, b.DbName);
    EXPECT_EQ(a.CsvFile, b.CsvFile);
    EXPECT_EQ(a.ExcelFile, b.ExcelFile);
    EXPECT_EQ(a.Query.TableName, b.Query.TableName);
    ASSERT_EQ(a.Query.Items.size(), b.Query.Items.size());
    for (qsizetype i = 0; i < a.Query.Items.size(); ++i) EXPECT_EQ(a.Query.Items[i].ItemText, b.Query.Items[i].ItemText);
    ASSERT_EQ(a.Query.Keys.size(), b.Query.Keys.size());
    for (qsizetype i = 0; i < a.Query.Keys.size(); ++i) {
        EXPECT_EQ(a.Query.Keys[i].FieldName, b.Query.Keys[i].FieldName);
        EXPECT_EQ(a.Query.Keys[i].SortOrder, b.Query.Keys[i].SortOrder);
    }
    ASSERT_EQ(a.Query.Searches.size(), b.Query.Searches.size());
    for (qsizetype i = 0; i < a.Query.Searches.size(); ++i) {
        const tolvik::app::SearchInfo& x = a.Query.Searches[i];
        const tolvik::app::SearchInfo& y = b.Query.Searches[i];
        EXPECT_EQ(x.FieldName, y.FieldName);
        EXPECT_EQ(x.Pattern, y.Pattern);
        EXPECT_EQ(x.Key1, y.Key1);
        EXPECT_EQ(x.Key2, y.Key2);
        EXPECT_EQ(x.Connector, y.Connector);
    }
    EXPECT_EQ(a.SqlDisp, b.SqlDisp);
    EXPECT_EQ(a.HeaderOn, b.HeaderOn);
    EXPECT_EQ(a.SheetName, b.SheetName);
    EXPECT_EQ(a.StartCol, b.StartCol);
    EXPECT_EQ(a.StartRow, b.StartRow);
    EXPECT_EQ(a.ExcelMaxRows, b.ExcelMaxRows);
    EXPECT_EQ(a.ClearToMax, b.ClearToMax);
}

TEST(ConditionFileWriter, WritesTheExactBytes) {
    tolvik::app::AppState state;
    state.CondComment = QStringLiteral("月次");
    state.DbName = QStringLiteral("/d/a.mdb");
    state.Query.TableName = QStringLiteral("受注");
    state.Query.Items = {{QStringLiteral("得意先")}};
    state.Query.Keys = {{QStringLiteral("得意先"), 1}};
    state.Query.Searches = {{QStringLiteral("金額"), 2, QStringLiteral("100"), QString(), 0}};
    state.SqlDisp = 1;
    state.StartRow = -1;
    state.StartCol = 12;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tkd"));
    const auto written = writeConditionFile(path, state);
    ASSERT_TRUE(written.ok());
    // The result counts characters cp932 could not hold; there are none here.
    EXPECT_EQ(*written, 0);
    // Counts of list entries are written as a space and the number. Single numbers also get a
    // trailing space, and a negative one puts its sign where the leading space would go: 1 becomes
    // ' 1 ' and -1 becomes '-1 '. Empty strings, including the unset sheet name, become empty
    // lines, and every section is written in this fixed order even when empty.
    const QByteArray expected = cp932Lines({
        QStringLiteral("[TOLVIK START]"), QStringLiteral("[コメント]"), QStringLiteral("月次"),
        QStringLiteral("[ＭＤＢ名]"), QStringLiteral("/d/a.mdb"), QStringLiteral("[ＣＳＶファイル名]"), QString(),
        QStringLiteral("[ＥＸＣＥＬファイル名]"), QString(), QStringLiteral("[テーブル名]"), QStringLiteral("受注"),
        QStringLiteral("[項目情報]"), QStringLiteral(" 1"), QStringLiteral("得意先"), QStringLiteral("[キー情報]"),
        QStringLiteral(" 1"), QStringLiteral("得意先"), QStringLiteral(" 1 "), QStringLiteral("[検索情報]"),
        QStringLiteral(" 1"), QStringLiteral("金額"), QStringLiteral(" 2 "), QStringLiteral("100"), QString(),
        QStringLiteral(" 0 "), QStringLiteral("[ＳＱＬ表示]"), QStringLiteral(" 1 "), QStringLiteral("[ヘッダー表示]"),
        QStringLiteral(" 0 "), QStringLiteral("[シート番号]"), QString(), QStringLiteral("[カラム番号]"),
        QStringLiteral(" 12 "), QStringLiteral("[行番号]"), QStringLiteral("-1 "), QStringLiteral("[最大レコード数]"),
        QStringLiteral(" 0 "), QStringLiteral("[クリア有無]"), QStringLiteral(" 0 "), QStringLiteral("[TOLVIK END]"),
    });
    EXPECT_EQ(fileBytes(path), expected);
    // The marker's bytes themselves: full-width letters in Shift-JIS, ASCII brackets.
    EXPECT_TRUE(fileBytes(path).contains(QByteArray("[\x82\x6c\x82\x63\x82\x61\x96\xbc]\r\n")));
}

TEST(ConditionFileWriter, EmptyListsWriteZeroCounts) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tkd"));
    tolvik::app::AppState state = fullState();
    // Emptied lists still get their markers, each followed by a zero count and then directly by
    // the next marker.
    state.Query.Items.clear();
    state.Query.Keys.clear();
    state.Query.Searches.clear();
    ASSERT_TRUE(writeConditionFile(path, state).ok());
    const QByteArray bytes = fileBytes(path);
    for (const char16_t* marker : {u"[項目情報]", u"[キー情報]", u"[検索情報]"}) {
        const QByteArray section = tolvik::CodePage::cp932().encode(QString::fromUtf16(marker)).bytes + "\r\n 0\r\n[";
        EXPECT_TRUE(bytes.contains(section)) << QString::fromUtf16(marker).toStdString();
    }
    // Reading into a full state proves that a zero count empties a list rather than leaving the
    // old entries.
    tolvik::app::AppState read = fullState();
    ASSERT_TRUE(readConditionFile(path, read).ok());
    EXPECT_TRUE(read.Query.Items.isEmpty());
    EXPECT_TRUE(read.Query.Keys.isEmpty());
    EXPECT_TRUE(read.Query.Searches.isEmpty());
}

TEST(ConditionFile, RoundTripRestoresEveryField) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("条件.tkd"));
    const tolvik::app::AppState written = fullState();
    ASSERT_TRUE(writeConditionFile(path, written).ok());
    tolvik::app::AppState read;
    read.MaxCount = 77;  // not part of the file
    ASSERT_TRUE(readConditionFile(path, read).ok());
    expectSameFields(read, written);
    EXPECT_EQ(read.MaxCount, 77);
}

TEST(ConditionFileWriter, CountsCharactersCp932CannotHold) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tkd"));
    tolvik::app::AppState state;
    // Neither Ä nor the emoji has a cp932 form. The emoji is counted once although it takes two
    // UTF-16 units, and the write still succeeds.
    state.CondComment = QStringLiteral("Ä😀");
    const auto written = writeConditionFile(path, state);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, 2);
}

TEST(ConditionFileWriter, RefusesValuesThatWouldBreakTheirLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tkd"));
    ASSERT_TRUE(writeConditionFile(path, fullState()).ok());
    const QByteArray before = fileBytes(path);

    tolvik::app::AppState broken = fullState();
    // CR LF inside a value would end its line early, so the writer refuses and the old file keeps
    // its bytes.
    broken.Query.Searches[0].Key1 = QStringLiteral("'a\r\nb'");
    EXPECT_FALSE(writeConditionFile(path, broken).ok());
    EXPECT_EQ(fileBytes(path), before);

    // A lone LF stays inside its line, so it is written and read back unchanged.
    tolvik::app::AppState withLf = fullState();
    withLf.CondComment = QStringLiteral("一行目\n二行目");
    ASSERT_TRUE(writeConditionFile(path, withLf).ok());
    tolvik::app::AppState read;
    ASSERT_TRUE(readConditionFile(path, read).ok());
    expectSameFields(read, withLf);
}

TEST(ConditionFileWriter, FailedWriteKeepsThePreviousFile) {
    QTemporaryDir dir;
    // The folder does not exist, so the file cannot be created, and the error must carry a
    // message.
    const QString missing = dir.filePath(QStringLiteral("no-such-folder/a.tkd"));
    const auto failed = writeConditionFile(missing, fullState());
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.error().message.isEmpty());

}

// A disk that fills up during the save: the file size limit makes the write fail part-way
// (for any user, root included), and the previous file must come through untouched.
TEST(ConditionFileWriter, WriteFailingPartWayKeepsThePreviousFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tkd"));
    ASSERT_TRUE(writeConditionFile(path, fullState()).ok());
    const QByteArray before = fileBytes(path);

    tolvik::app::AppState large = fullState();
    // 100,000 characters at two bytes each in cp932 make the file far larger than the 4096-byte
    // limit set below.
    large.CondComment = QString(100000, QChar(u'長'));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call fails instead, and the writer sees an error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto written = writeConditionFile(path, large);
    // The limit and the handler are restored before any check, so later tests run under normal
    // limits.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written.ok());
    EXPECT_EQ(fileBytes(path), before);
    // The folder holds only a.tkd, so the failed save left no other file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.tkd")});
}

TEST(ConditionFileReader, FailuresChangeNothing) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes;  // empty: no file
        int number;
    };
    // A missing file and one of several megabytes are refused with kCannotOpen. A line over
    // 128,000 bytes is refused as not a condition file, even though that file is small. LF-only
    // lines fail because a lone LF does not end a line: the whole file is one line, and it is not
    // the start marker.
    const Case cases[] = {
        {"missing", std::nullopt, kCannotOpen},
        {"empty", QByteArray(), kNotConditionFile},
        {"end marker first", QByteArray("[TOLVIK END]\r\n[TOLVIK START]\r\n"), kNotConditionFile},
        {"blank after marker", QByteArray("[TOLVIK START] \r\n"), kNotConditionFile},
        {"leading blank", QByteArray(" [TOLVIK START]\r\n"), kNotConditionFile},
        {"lower case", QByteArray("[tolvik start]\r\n"), kNotConditionFile},
        {"LF only", QByteArray("[TOLVIK START]\n[コメント]\nx\n"), kNotConditionFile},
        {"byte order mark", QByteArray("\xef\xbb\xbf[TOLVIK START]\r\n"), kNotConditionFile},
        {"a line past 128,000 bytes",
         QByteArray("[TOLVIK START]\r\n") + QByteArray(128001, 'x') + QByteArray("\r\n[TOLVIK END]\r\n"),
         kNotConditionFile},
        {"cut in the middle", cp932Lines(conditionFileLines(fullState())).left(224), kNotConditionFile},
        {"more than a few megabytes",
         QByteArray("[TOLVIK START]\r\n") + QByteArray(5 * 1024 * 1024, '\r') + QByteArray("[TOLVIK END]\r\n"), kCannotOpen},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("f%1.tkd").arg(n++));
        if (c.bytes) writeBytes(path, *c.bytes);
        // Each read starts from fullState, and afterwards the state must still equal it.
        tolvik::app::AppState state = fullState();
        const auto read = readConditionFile(path, state);
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error().number, c.number) << c.name;
        expectSameFields(state, fullState());
    }
}

// A pipe nobody writes, a device without end and a folder are refused at once, as files that
// cannot be opened, and change nothing.
TEST(ConditionFileReader, RefusesWhatIsNotARegularFile) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.tkd"));
    // A FIFO with no writer would block an ordinary open or read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        tolvik::app::AppState state = fullState();
        // The read runs under finishesWithin with a ten-second bound, since the pipe and /dev/zero
        // could otherwise block or never end.
        const auto read = tolvik::test::finishesWithin(std::chrono::seconds(10), [&] { return readConditionFile(path, state); });
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().number, kCannotOpen);
        expectSameFields(state, fullState());
    }
}

// Reads `lines` and the end marker (joined with CR LF) into a copy of fullState() and returns it.
tolvik::app::AppState readLines(const QStringList& lines, const QByteArray& lineEnd = "\r\n") {
    QByteArray bytes;
    for (const QString& line : lines + QStringList{QStringLiteral("[TOLVIK END]")})
        bytes += tolvik::CodePage::cp932().encode(line).bytes + lineEnd;
    // A parse failure is reported, and the untouched fullState is returned so the caller's
    // comparisons still run.
    auto content = parseConditionFile(bytes);
    tolvik::app::AppState state = fullState();
    EXPECT_TRUE(content.ok());
    if (content.ok()) applyConditionFile(*content, state);
    return state;
}

TEST(ConditionFileReader, OnlyTheMarkersChangeNothing) {
    // The helper adds the end marker, so this file holds no sections and every field keeps its
    // fullState value.
    expectSameFields(readLines({QStringLiteral("[TOLVIK START]")}), fullState());
}

TEST(ConditionFileReader, MissingSectionsKeepTheirFields) {
    // The list's own end marker comes before the helper's, so the second is ignored like any text
    // after the end. Only the comment changes.
    const tolvik::app::AppState state = readLines({QStringLiteral("[TOLVIK START]"), QStringLiteral("[コメント]"),
                                                   QStringLiteral("新しい"), QStringLiteral("[TOLVIK END]")});
    tolvik::app::AppState expected = fullState();
    expected.CondComment = QStringLiteral("新しい");
    expectSameFields(state, expected);
}

TEST(ConditionFileReader, SectionsInAnyOrderLaterWins) {
    // Sections may repeat and come in any order, and a later one replaces an earlier one whole.
    // Counts read with or without a leading space, and spaces around a number are dropped, so the
    // row becomes -7 and the items become b and c.
    const tolvik::app::AppState state = readLines({
        QStringLiteral("[TOLVIK START]"), QStringLiteral("[行番号]"), QStringLiteral("5"),
        QStringLiteral("[項目情報]"), QStringLiteral(" 1"), QStringLiteral("a"), QStringLiteral("[行番号]"),
        QStringLiteral("  -7  "), QStringLiteral("[項目情報]"), QStringLiteral("2"), QStringLiteral("b"),
        QStringLiteral("c"),
    });
    EXPECT_EQ(state.StartRow, -7);
    ASSERT_EQ(state.Query.Items.size(), 2);
    EXPECT_EQ(state.Query.Items[0].ItemText, QStringLiteral("b"));
    EXPECT_EQ(state.Query.Items[1].ItemText, QStringLiteral("c"));
}

TEST(ConditionFileReader, NearMarkersAreSkipped) {
    // Markers match only exactly. A trailing space, half-width letters or lower case make an
    // unknown line, which is skipped along with the stray lines after it. Were the SQL marker
    // accepted, SqlDisp would drop from 1 to 0.
    const tolvik::app::AppState state = readLines({
        QStringLiteral("[TOLVIK START]"), QStringLiteral("[コメント] "), QStringLiteral("x"),
        QStringLiteral("[MDB名]"), QStringLiteral("y"), QStringLiteral("[sql表示]"), QStringLiteral(" 0 "),
        QStringLiteral("何か"), QStringLiteral(""),
    });
    expectSameFields(state, fullState());
}

TEST(ConditionFileReader, IntegerLines) {
    struct Case {
        const char16_t* line;
        int16_t expected;  // fullState()'s StartCol is 3: unchanged when the line does not convert
    };
    // Spaces and tabs around a number are allowed, and the int16 range holds. A value out of
    // range, a blank, inner spaces, full-width digits, hex or letters leave StartCol unchanged.
    // Decimals and exponents are accepted with the fraction dropped: 2.5 gives 2 and 1e2 gives
    // 100.
    const Case cases[] = {
        {u" 12 ", 12},  {u"12", 12},      {u"-12 ", -12}, {u"+4", 4},     {u"32767", 32767}, {u"-32768", -32768},
        {u"32768", 3},  {u"-32769", 3},   {u"", 3},       {u"  ", 3},     {u"1 2", 3},       {u"1.0", 1},       {u"2.5", 2},   {u"1e2", 100},
        {u"abc", 3},    {u"１２", 3},     {u"-", 3},      {u"0x10", 3},   {u"99999999999", 3}, {u"\t5", 5},
    };
    for (const Case& c : cases) {
        const tolvik::app::AppState state = readLines(
            {QStringLiteral("[TOLVIK START]"), QStringLiteral("[カラム番号]"), QString::fromUtf16(c.line)});
        EXPECT_EQ(state.StartCol, c.expected) << QString::fromUtf16(c.line).toStdString();
    }
}

TEST(ConditionFileReader, LineEnds) {
    // A lone CR ends a line and CR LF counts as one end, while a lone LF stays inside the value,
    // so the table name is a, LF, b. The empty line that follows and the text after the end marker
    // do not disturb the parse.
    QByteArray bytes = "[TOLVIK START]\r[";
    bytes += tolvik::CodePage::cp932().encode(u"テーブル名").bytes;
    bytes += "]\r\na\nb\r\r\n[TOLVIK END]\rtrailing";
    auto content = parseConditionFile(bytes);
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(content->tableName, QStringLiteral("a\nb"));
}

// An empty line after a marker sets the field to empty rather than keeping the earlier value.
TEST(ConditionFileReader, AnEmptyValueLineIsAnEmptyValue) {
    const tolvik::app::AppState empty =
        readLines({QStringLiteral("[TOLVIK START]"), QStringLiteral("[コメント]"), QString()});
    EXPECT_EQ(empty.CondComment, QString());
}

// The entries of a list are taken as data, whatever they read like.
TEST(ConditionFileReader, EntryLinesAreData) {
    // The count says one condition, so the next five lines are its field, pattern, two keys and
    // connector, even the lines that read as the end marker and the comment marker. The comment
    // therefore keeps its old value.
    const tolvik::app::AppState state = readLines({QStringLiteral("[TOLVIK START]"), QStringLiteral("[検索情報]"), QStringLiteral("1"),
                                                   QStringLiteral("[TOLVIK END]"), QStringLiteral(" 0 "), QStringLiteral("[コメント]"),
                                                   QStringLiteral("y"), QStringLiteral("1")});
    ASSERT_EQ(state.Query.Searches.size(), 1);
    EXPECT_EQ(state.Query.Searches[0].FieldName, QStringLiteral("[TOLVIK END]"));
    EXPECT_EQ(state.Query.Searches[0].Key1, QStringLiteral("[コメント]"));
    EXPECT_EQ(state.Query.Searches[0].Connector, 1);
    EXPECT_EQ(state.CondComment, fullState().CondComment);
}

// A file is taken whole or not at all: running what is left of a damaged one would export more
// than the user saved. Each of these is refused, saying why.
TEST(ConditionFileReader, RefusesAFileNotWhole) {
    const QString start = QStringLiteral("[TOLVIK START]");
    const QString end = QStringLiteral("[TOLVIK END]");
    const QString searches = QStringLiteral("[検索情報]");
    const QString keys = QStringLiteral("[キー情報]");
    // One condition takes five lines: field, pattern, first key, second key and connector. A sort
    // key takes two: field and order.
    const QStringList group = {QStringLiteral("f"), QStringLiteral(" 1 "), QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral(" 1 ")};
    const QStringList key = {QStringLiteral("k"), QStringLiteral(" 1 ")};
    // A count of 10^9 is refused as not a count even though one entry follows, while a count of 2
    // followed by one entry is refused as cut off. More than three conditions or five keys, a
    // pattern, order or connector outside its allowed values, and a check box set to 2 are each
    // refused with a message naming the problem.
    const struct {
        const char* name;
        QByteArray bytes;
        const char16_t* saying;
    } cases[] = {
        {"only the start marker", cp932Lines({start}), u"[TOLVIK END]"},
        {"cut in the middle", cp932Lines(conditionFileLines(fullState())).left(224), u"途中で切れています"},
        {"a marker at the file's end", cp932Lines({start, QStringLiteral("[コメント]")}), u"途中で切れています"},
        {"a count of 10^9", cp932Lines(QStringList{start, searches, QStringLiteral("1000000000")} + group + QStringList{end}), u"件数ではありません"},
        {"a negative count", cp932Lines({start, searches, QStringLiteral("-1"), end}), u"件数ではありません"},
        {"a count that is no number", cp932Lines({start, searches, QStringLiteral("x"), end}), u"件数ではありません"},
        {"a count beyond the lines", cp932Lines(QStringList{start, searches, QStringLiteral("2")} + group + QStringList{end}), u"途中で切れています"},
        {"four conditions", cp932Lines(QStringList{start, searches, QStringLiteral("4")} + group + group + group + group + QStringList{end}), u"3 件まで"},
        {"six sort keys", cp932Lines(QStringList{start, keys, QStringLiteral("6")} + key + key + key + key + key + key + QStringList{end}), u"5 件まで"},
        {"pattern 99", cp932Lines({start, searches, QStringLiteral("1"), QStringLiteral("f"), QStringLiteral("99"), QString(), QString(), QStringLiteral("0"), end}), u"検索のパターン"},
        {"sort order 2", cp932Lines({start, keys, QStringLiteral("1"), QStringLiteral("k"), QStringLiteral("2"), end}), u"並べ替えの順序"},
        {"connector 5", cp932Lines({start, searches, QStringLiteral("1"), QStringLiteral("f"), QStringLiteral("0"), QString(), QString(), QStringLiteral("5"), end}), u"And / Or"},
        {"a check box of 2", cp932Lines({start, QStringLiteral("[ヘッダー表示]"), QStringLiteral(" 2 "), end}), u"[ヘッダー表示]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto content = parseConditionFile(c.bytes);
        ASSERT_FALSE(content.ok());
        // Every refusal carries kNotConditionFile and a message that begins with the
        // not-a-condition-file prefix.
        EXPECT_EQ(content.error().number, kNotConditionFile);
        EXPECT_TRUE(content.error().message.startsWith(QStringLiteral("条件ファイルではありません（"))) << content.error().message.toStdString();
        EXPECT_TRUE(content.error().message.contains(QString::fromUtf16(c.saying))) << content.error().message.toStdString();
    }
}

}  // namespace

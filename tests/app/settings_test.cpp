/*
 * Tests app::loadSettings and app::saveSettings, which move AppState fields to and from a CP932
 * settings file with sections for environment, external link and link-table settings, and which
 * find the converter beside the program or in the installed layout. The Settings fixture uses a
 * temporary folder as the program folder, writes files in CP932 and reads raw bytes back, so tests
 * check exact file content, CRLF line ends and key order. SettingsLoad runs one parameterised case
 * per key and value, covering how numbers are parsed, rounded and range checked. InstalledSettings
 * points HOME and XDG_CONFIG_HOME at scratch folders to test the per-user file.
 */
#include "app/settings.h"

#include "common/codepage.h"
#include "common/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "support/within_time.h"

namespace {

using namespace tolvik;

// Encodes text as the settings file is written, so expected content can be compared byte for byte
// with settingsBytes().
QByteArray cp932(const QString& text) { return CodePage::cp932().encode(text).bytes; }

// A temporary program folder with its settings file and converter.
class Settings : public testing::Test {
protected:
    QString folder() const { return dir_.path(); }
    // Asked of settingsFilePath, so the fixture follows wherever the code places the file for this
    // program folder.
    QString iniPath() const { return app::settingsFilePath(folder()); }
    QString converterPath() const { return dir_.filePath(QStringLiteral("XLBRIDGE.EXE")); }

    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    void writeSettings(const QString& text) { writeFile(iniPath(), cp932(text)); }
    // Two bytes suffice: a converter counts only when its file is not empty, as
    // EmptyConverterBesideTheProgramIsNotAvailable checks.
    void placeConverter() { writeFile(converterPath(), "MZ"); }

    QByteArray settingsBytes() const {
        QFile f(iniPath());
        // A file that cannot be opened yields an empty array rather than a failure, so a
        // comparison reports the difference instead of aborting.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }

    app::AppState load() {
        app::AppState state;
        app::loadSettings(state, folder());
        return state;
    }
    // What loading says for the status line.
    QString loadNote() {
        app::AppState state;
        // loadSettings returns the status-line note, which is empty when there is nothing to say.
        return app::loadSettings(state, folder());
    }

private:
    // Removed with its contents when the fixture ends, so each test starts without a settings
    // file.
    QTemporaryDir dir_;
};

TEST_F(Settings, WithoutAFileEveryFieldTakesItsDefaultAndNoFileAppears) {
    const app::AppState s = load();
    EXPECT_EQ(s.DbName, QString());
    EXPECT_EQ(s.CsvFile, QString());
    EXPECT_EQ(s.SqlDisp, 0);
    EXPECT_EQ(s.MaxCount, 0);
    EXPECT_EQ(s.HeaderOn, 0);
    // The default work folder is the program folder with a trailing slash.
    EXPECT_EQ(s.WorkFolder, folder() + QLatin1Char('/'));
    EXPECT_EQ(s.ConverterPath, QString());
    EXPECT_EQ(s.ExcelFile, QString());
    EXPECT_EQ(s.ExcelCommand, QString());
    EXPECT_EQ(s.SheetName, QStringLiteral("1"));
    EXPECT_EQ(s.StartCol, 1);
    EXPECT_EQ(s.StartRow, 1);
    EXPECT_EQ(s.ExcelMaxRows, 0);
    EXPECT_EQ(s.ClearToMax, 0);
    // Loading alone must not create the settings file.
    EXPECT_FALSE(QFileInfo::exists(iniPath()));
}

// A settings file that is a pipe nobody writes, a device without end or a file of megabytes
// is not read: every field takes its default at once, and saving is refused, leaving it be.
TEST_F(Settings, ASettingsFileThatIsNoSmallRegularFileIsNotRead) {
    const QString big = folder() + QStringLiteral("/big.ini");
    // A valid section header followed by 5 MiB of semicolons, linked into place by the third case
    // so that only its size makes it unreadable.
    writeFile(big, QByteArray("[環境設定]\r\n") + QByteArray(5 * 1024 * 1024, ';'));
    const struct {
        const char* what;
        std::function<void()> place;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(iniPath()).constData(), 0600), 0); }},
        {"a link to /dev/zero", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), iniPath())); }},
        {"a file of 5 MB", [&] { ASSERT_TRUE(QFile::link(big, iniPath())); }},
    };
    // Each case removes the previous file first, since mkfifo and link both fail when the name
    // already exists.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(iniPath());
        c.place();
        // finishesWithin bounds the call, so a read that blocks on the pipe or never ends on
        // /dev/zero fails the test instead of hanging it.
        const app::AppState s = test::finishesWithin(std::chrono::seconds(10), [&] { return load(); });
        EXPECT_EQ(s.SheetName, QStringLiteral("1"));
        EXPECT_EQ(s.StartCol, 1);
        // Saving must refuse too, so none of the three is replaced by a regular file.
        EXPECT_FALSE(test::finishesWithin(std::chrono::seconds(10), [&] { return app::saveSettings(s, folder()); }).ok());
    }
}

// Found anew at every start and never written, so that a later package may move it.
TEST_F(Settings, ConverterBesideTheProgramIsTakenAndNotWritten) {
    placeConverter();
    const app::AppState s = load();
    EXPECT_EQ(s.ConverterPath, converterPath());
    // Finding the converter is not saved, so the settings file still does not exist.
    EXPECT_FALSE(QFileInfo::exists(iniPath()));
}

TEST_F(Settings, EmptyConverterBesideTheProgramIsNotAvailable) {
    writeFile(converterPath(), QByteArray());
    EXPECT_EQ(load().ConverterPath, QString());
    EXPECT_FALSE(QFileInfo::exists(iniPath()));
}

// The user's choice while it is there; once gone, the program's own with a word on the status
// line (or none, said too); the file keeps the choice either way.
TEST_F(Settings, ConverterNamedInTheFileIsCheckedAndTheFileLeftAlone) {
    // A name that is missing at first; it is created only at the end, to show that the stored
    // choice wins once it is present.
    const QString elsewhere = converterPath() + QStringLiteral(".copy");
    const QString text = QStringLiteral("[外部連携]\r\nＥｘｃｅｌ連携=") + elsewhere + QStringLiteral("\r\n");
    writeSettings(text);

    // With neither file present the path is empty and the note names the missing choice.
    EXPECT_EQ(load().ConverterPath, QString());
    EXPECT_EQ(loadNote(), QStringLiteral("変換プログラム %1 が見つかりません").arg(elsewhere));

    placeConverter();
    EXPECT_EQ(load().ConverterPath, converterPath());
    EXPECT_EQ(loadNote(), QStringLiteral("変換プログラム %1 が見つからないため、%2 を使います").arg(elsewhere, converterPath()));
    // Falling back to the program's own converter does not rewrite the stored choice.
    EXPECT_EQ(settingsBytes(), cp932(text));

    writeFile(elsewhere, "MZ");
    EXPECT_EQ(load().ConverterPath, elsewhere);
    EXPECT_EQ(loadNote(), QString());
    EXPECT_EQ(settingsBytes(), cp932(text));
}

struct LoadCase {
    const char* name;
    QString section;
    QString key;
    QString value;
    std::function<QString(const app::AppState&)> field;
    QString expected;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Inherits the Settings fixture, so each parameter gets its own temporary folder and helpers.
class SettingsLoad : public Settings, public testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoad, ReadsTheStoredValue) {
    const LoadCase& c = GetParam();
    // Each case writes one section holding a single key, so every other field keeps its default.
    writeSettings(QStringLiteral("[%1]\r\n%2=%3\r\n").arg(c.section, c.key, c.value));
    EXPECT_EQ(c.field(load()), c.expected);
}

QString number(int n) { return QString::number(n); }

// Section names shared by the cases below; the field lambdas turn the field under test into text
// for comparison.
const QString kEnv = QStringLiteral("環境設定");
const QString kLink = QStringLiteral("外部連携");
const auto kDbName = [](const app::AppState& s) { return s.DbName; };
const auto kSqlDisp = [](const app::AppState& s) { return number(s.SqlDisp); };
const auto kHeaderOn = [](const app::AppState& s) { return number(s.HeaderOn); };
const auto kMaxCount = [](const app::AppState& s) { return number(s.MaxCount); };
const auto kWorkFolder = [](const app::AppState& s) { return s.WorkFolder; };
const auto kStartCol = [](const app::AppState& s) { return number(s.StartCol); };
const auto kStartRow = [](const app::AppState& s) { return number(s.StartRow); };
const auto kExcelMaxRows = [](const app::AppState& s) { return number(s.ExcelMaxRows); };
const auto kClearToMax = [](const app::AppState& s) { return number(s.ClearToMax); };
const auto kSheetName = [](const app::AppState& s) { return s.SheetName; };
const auto kExcelCommand = [](const app::AppState& s) { return s.ExcelCommand; };
const auto kCsvCharset = [](const app::AppState& s) {
    // Any value other than Utf8 prints as SJIS, so an unknown name such as EUC-JP is seen to fall
    // back to the default.
    return s.CsvCharset == app::CsvEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("SJIS");
};

// Worked examples: 130 copies of a two-byte CP932 character make 260 bytes, cut to 254 bytes,
// which is 127 characters; the SQL flag is on only for exactly ON; 2.5 becomes 2 and 3.5 becomes 4
// by rounding half to even; 12abc gives 0 for the record count but 12 for the column; 40000 and
// 32767.5 leave the 16-bit range and give 0; an empty column value keeps the default 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLoad,
    testing::Values(
        LoadCase{"db_name", kEnv, QStringLiteral("ＤＢ情報"), QStringLiteral("/data/受注.mdb"), kDbName, QStringLiteral("/data/受注.mdb")},
        LoadCase{"db_name_empty", kEnv, QStringLiteral("ＤＢ情報"), QString(), kDbName, QString()},
        LoadCase{"db_name_cut_at_254_bytes", kEnv, QStringLiteral("ＤＢ情報"), QString(130, QChar(u'受')), kDbName, QString(127, QChar(u'受'))},
        LoadCase{"sql_on", kEnv, QStringLiteral("ＳＱＬ表示"), QStringLiteral("ON"), kSqlDisp, QStringLiteral("1")},
        LoadCase{"sql_lower_on", kEnv, QStringLiteral("ＳＱＬ表示"), QStringLiteral("on"), kSqlDisp, QStringLiteral("0")},
        LoadCase{"sql_on_with_blank", kEnv, QStringLiteral("ＳＱＬ表示"), QStringLiteral(" ON"), kSqlDisp, QStringLiteral("0")},
        LoadCase{"header_on", kEnv, QStringLiteral("ヘッダー表示"), QStringLiteral("ON"), kHeaderOn, QStringLiteral("1")},
        LoadCase{"header_off", kEnv, QStringLiteral("ヘッダー表示"), QStringLiteral("OFF"), kHeaderOn, QStringLiteral("0")},
        LoadCase{"max_plain", kEnv, QStringLiteral("最大件数"), QStringLiteral("120"), kMaxCount, QStringLiteral("120")},
        LoadCase{"max_leading_blank", kEnv, QStringLiteral("最大件数"), QStringLiteral(" 120"), kMaxCount, QStringLiteral("120")},
        LoadCase{"max_negative", kEnv, QStringLiteral("最大件数"), QStringLiteral("-5"), kMaxCount, QStringLiteral("-5")},
        LoadCase{"max_half_to_even_down", kEnv, QStringLiteral("最大件数"), QStringLiteral("2.5"), kMaxCount, QStringLiteral("2")},
        LoadCase{"max_half_to_even_up", kEnv, QStringLiteral("最大件数"), QStringLiteral("3.5"), kMaxCount, QStringLiteral("4")},
        LoadCase{"max_letters", kEnv, QStringLiteral("最大件数"), QStringLiteral("abc"), kMaxCount, QStringLiteral("0")},
        LoadCase{"max_digits_then_letters", kEnv, QStringLiteral("最大件数"), QStringLiteral("12abc"), kMaxCount, QStringLiteral("0")},
        LoadCase{"max_beyond_32_bits", kEnv, QStringLiteral("最大件数"), QStringLiteral("2147483648"), kMaxCount, QStringLiteral("0")},
        LoadCase{"max_largest", kEnv, QStringLiteral("最大件数"), QStringLiteral("2147483647"), kMaxCount, QStringLiteral("2147483647")},
        LoadCase{"folder_gets_separator", kEnv, QStringLiteral("作業フォルダ"), QStringLiteral("/data/条件"), kWorkFolder, QStringLiteral("/data/条件/")},
        LoadCase{"folder_keeps_separator", kEnv, QStringLiteral("作業フォルダ"), QStringLiteral("/data/条件/"), kWorkFolder, QStringLiteral("/data/条件/")},
        LoadCase{"col_digits_then_letters", kLink, QStringLiteral("カラム位置"), QStringLiteral("12abc"), kStartCol, QStringLiteral("12")},
        LoadCase{"col_letters", kLink, QStringLiteral("カラム位置"), QStringLiteral("abc"), kStartCol, QStringLiteral("0")},
        LoadCase{"col_beyond_16_bits", kLink, QStringLiteral("カラム位置"), QStringLiteral("40000"), kStartCol, QStringLiteral("0")},
        LoadCase{"col_rounds_past_16_bits", kLink, QStringLiteral("カラム位置"), QStringLiteral("32767.5"), kStartCol, QStringLiteral("0")},
        LoadCase{"col_smallest", kLink, QStringLiteral("カラム位置"), QStringLiteral("-32768"), kStartCol, QStringLiteral("-32768")},
        LoadCase{"col_leading_blanks", kLink, QStringLiteral("カラム位置"), QStringLiteral("  7"), kStartCol, QStringLiteral("7")},
        LoadCase{"col_half_to_even", kLink, QStringLiteral("カラム位置"), QStringLiteral("2.5"), kStartCol, QStringLiteral("2")},
        LoadCase{"col_empty_is_missing", kLink, QStringLiteral("カラム位置"), QString(), kStartCol, QStringLiteral("1")},
        LoadCase{"row_missing", kLink, QStringLiteral("カラム位置"), QStringLiteral("3"), kStartRow, QStringLiteral("1")},
        LoadCase{"row", kLink, QStringLiteral("行位置"), QStringLiteral("3"), kStartRow, QStringLiteral("3")},
        LoadCase{"max_rows", kLink, QStringLiteral("最大レコード数"), QStringLiteral("500"), kExcelMaxRows, QStringLiteral("500")},
        LoadCase{"clear", kLink, QStringLiteral("クリア有無"), QStringLiteral("1"), kClearToMax, QStringLiteral("1")},
        LoadCase{"sheet_name", kLink, QStringLiteral("シート番号"), QStringLiteral("売上"), kSheetName, QStringLiteral("売上")},
        LoadCase{"csv_utf8", kEnv, QStringLiteral("ＣＳＶ文字コード"), QStringLiteral("UTF-8"), kCsvCharset, QStringLiteral("UTF-8")},
        LoadCase{"csv_utf8_lower_case", kEnv, QStringLiteral("ＣＳＶ文字コード"), QStringLiteral("utf-8"), kCsvCharset, QStringLiteral("UTF-8")},
        LoadCase{"csv_sjis", kEnv, QStringLiteral("ＣＳＶ文字コード"), QStringLiteral("SJIS"), kCsvCharset, QStringLiteral("SJIS")},
        LoadCase{"csv_unknown", kEnv, QStringLiteral("ＣＳＶ文字コード"), QStringLiteral("EUC-JP"), kCsvCharset, QStringLiteral("SJIS")},
        LoadCase{"csv_missing", kEnv, QStringLiteral("ＤＢ情報"), QStringLiteral("a.mdb"), kCsvCharset, QStringLiteral("SJIS")},
        LoadCase{"excel_command_untrimmed", kLink, QStringLiteral("Ｅｘｃｅｌ"), QStringLiteral(" gnumeric "), kExcelCommand, QStringLiteral(" gnumeric ")}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills every field with non-default values, including blanks around SheetName and ExcelCommand
// that saving trims.
app::AppState sampleState() {
    app::AppState s;
    s.DbName = QStringLiteral("/data/受注①.mdb");
    s.CsvFile = QStringLiteral("/data/出力.csv");
    s.WorkFolder = QStringLiteral("/data/条件/");
    s.MaxCount = 120;
    s.SqlDisp = 1;
    s.HeaderOn = 0;
    s.ConverterPath = QStringLiteral("/opt/XLBRIDGE.EXE");
    s.ExcelFile = QStringLiteral("/data/売上.xls");
    s.SheetName = QStringLiteral("  売上 ");
    s.StartCol = 2;
    s.StartRow = 3;
    s.ExcelMaxRows = 500;
    s.ClearToMax = 1;
    s.ExcelCommand = QStringLiteral(" gnumeric ");
    return s;
}

TEST_F(Settings, SaveWritesCp932LinesInOrderWithCrLf) {
    ASSERT_TRUE(app::saveSettings(sampleState(), folder()).ok());
    // Positive counts get a blank where the sign would go, flags become ON or OFF, the blanks
    // around SheetName and ExcelCommand are dropped, and ConverterPath is not written at all.
    EXPECT_EQ(settingsBytes(), cp932(QStringLiteral(
                                   "[環境設定]\r\n"
                                   "ＤＢ情報=/data/受注①.mdb\r\n"
                                   "ＣＳＶファイル=/data/出力.csv\r\n"
                                   "作業フォルダ=/data/条件/\r\n"
                                   "最大件数= 120\r\n"
                                   "ＳＱＬ表示=ON\r\n"
                                   "ヘッダー表示=OFF\r\n"
                                   "[外部連携]\r\n"
                                   "Ｅｘｃｅｌファイル=/data/売上.xls\r\n"
                                   "シート番号=売上\r\n"
                                   "カラム位置=2\r\n"
                                   "行位置=3\r\n"
                                   "最大レコード数=500\r\n"
                                   "クリア有無=1\r\n"
                                   "Ｅｘｃｅｌ=gnumeric\r\n")));
    // The NEC circled one really went out as its CP932 bytes.
    EXPECT_TRUE(settingsBytes().contains(QByteArray::fromHex("8740")));
}

TEST_F(Settings, SaveWritesANegativeCountWithItsSignInTheBlanksPlace) {
    app::AppState s;
    s.MaxCount = -5;
    ASSERT_TRUE(app::saveSettings(s, folder()).ok());
    // The minus sign takes the blank's place, and the value loads back as -5.
    EXPECT_TRUE(settingsBytes().contains(cp932(QStringLiteral("\r\n最大件数=-5\r\n"))));
    EXPECT_EQ(load().MaxCount, -5);
}

TEST_F(Settings, SaveWithoutConverterLeavesItsSectionUntouched) {
    const QString link = QStringLiteral("[外部連携]\r\nＥｘｃｅｌ連携=/gone/XLBRIDGE.EXE\r\nシート番号=古い\r\n");
    writeSettings(QStringLiteral("; by hand\r\n") + link);
    app::AppState s = load();
    ASSERT_EQ(s.ConverterPath, QString());
    s.SheetName = QStringLiteral("新しい");
    // With no converter found, saving appends the environment section after the hand-written lines
    // and leaves the link section, old sheet value included, byte for byte, ignoring the changed
    // SheetName.
    ASSERT_TRUE(app::saveSettings(s, folder()).ok());
    EXPECT_EQ(settingsBytes(),
              cp932(QStringLiteral("; by hand\r\n") + link +
                    QStringLiteral("[環境設定]\r\nＤＢ情報=\r\nＣＳＶファイル=\r\n作業フォルダ=") + folder() +
                    QStringLiteral("/\r\n最大件数= 0\r\nＳＱＬ表示=OFF\r\nヘッダー表示=OFF\r\n")));
}

TEST_F(Settings, SaveWritesTheCsvCodePageOnlyWhenChosen) {
    app::AppState s;
    ASSERT_TRUE(app::saveSettings(s, folder()).ok());
    // At the default encoding the key is left out; once UTF-8 has been chosen, switching back
    // writes SJIS explicitly instead of dropping the key.
    EXPECT_FALSE(settingsBytes().contains(cp932(QStringLiteral("ＣＳＶ文字コード"))));

    s.CsvCharset = app::CsvEncoding::Utf8;
    ASSERT_TRUE(app::saveSettings(s, folder()).ok());
    EXPECT_TRUE(settingsBytes().endsWith(cp932(QStringLiteral("ヘッダー表示=OFF\r\nＣＳＶ文字コード=UTF-8\r\n"))));
    EXPECT_EQ(load().CsvCharset, app::CsvEncoding::Utf8);

    s.CsvCharset = app::CsvEncoding::ShiftJis;
    ASSERT_TRUE(app::saveSettings(s, folder()).ok());
    EXPECT_TRUE(settingsBytes().endsWith(cp932(QStringLiteral("ＣＳＶ文字コード=SJIS\r\n"))));
}

TEST_F(Settings, LinkFoldersAreKeptInASectionOfTheirOwnOnlyWhenThereAreAny) {
    app::AppState s;
    ASSERT_TRUE(app::saveSettings(s, folder()).ok());
    EXPECT_FALSE(settingsBytes().contains(cp932(QStringLiteral("[リンクテーブル]"))));

    s.LinkFolders = {QStringLiteral("/srv/共有/販売"), QStringLiteral("/mnt/z")};
    ASSERT_TRUE(app::saveSettings(s, folder()).ok());
    // Folders are numbered from 1 in list order, and the section comes after the others.
    EXPECT_TRUE(settingsBytes().endsWith(
        cp932(QStringLiteral("[リンクテーブル]\r\nフォルダ1=/srv/共有/販売\r\nフォルダ2=/mnt/z\r\n"))));
    EXPECT_EQ(load().LinkFolders, s.LinkFolders);
}

TEST_F(Settings, SavedSettingsReadBackUnchanged) {
    placeConverter();
    app::AppState saved = sampleState();
    // Takes the converter as loading finds it and drops the blanks saving would trim, so every
    // field should survive a round trip.
    saved.ConverterPath = load().ConverterPath;
    saved.SheetName = QStringLiteral("売上");
    saved.ExcelCommand = QStringLiteral("gnumeric");
    ASSERT_TRUE(app::saveSettings(saved, folder()).ok());
    const QByteArray bytes = settingsBytes();

    const app::AppState s = load();
    EXPECT_EQ(s.DbName, saved.DbName);
    EXPECT_EQ(s.CsvFile, saved.CsvFile);
    EXPECT_EQ(s.WorkFolder, saved.WorkFolder);
    EXPECT_EQ(s.MaxCount, saved.MaxCount);
    EXPECT_EQ(s.SqlDisp, saved.SqlDisp);
    EXPECT_EQ(s.HeaderOn, saved.HeaderOn);
    EXPECT_EQ(s.ConverterPath, saved.ConverterPath);
    EXPECT_EQ(s.ExcelFile, saved.ExcelFile);
    EXPECT_EQ(s.SheetName, saved.SheetName);
    EXPECT_EQ(s.StartCol, saved.StartCol);
    EXPECT_EQ(s.StartRow, saved.StartRow);
    EXPECT_EQ(s.ExcelMaxRows, saved.ExcelMaxRows);
    EXPECT_EQ(s.ClearToMax, saved.ClearToMax);
    EXPECT_EQ(s.ExcelCommand, saved.ExcelCommand);
    EXPECT_EQ(settingsBytes(), bytes);  // loading wrote nothing
}

TEST_F(Settings, SaveWritesTheOtherKeysWhenOneValueCannotBeStored) {
    app::AppState s;
    // A value holding a line break cannot be stored as one line; saving reports failure, yet
    // CsvFile is still written and DbName reads back empty.
    s.DbName = QStringLiteral("a\r\n[外部連携]");
    s.CsvFile = QStringLiteral("/data/出力.csv");
    EXPECT_FALSE(app::saveSettings(s, folder()).ok());
    EXPECT_EQ(load().CsvFile, s.CsvFile);
    EXPECT_EQ(load().DbName, QString());
}

// Sets an environment variable for one test and puts the old value back after it.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value.toUtf8());
    }
    // Restores the old value, or unsets the variable if it was not set before.
    ~EnvironmentVariable() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// An installed program (usr/bin beside usr/share/tolvik and usr/libexec/tolvik) run by a user
// whose home and config folder are scratch folders.
class InstalledSettings : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"usr/bin", "usr/share/tolvik", "usr/libexec/tolvik", "home"})
            ASSERT_TRUE(QDir().mkpath(path(folder)));
        // Places the converter where the installed layout keeps it, so loading finds it without
        // any settings file.
        QFile converter(path("usr/libexec/tolvik/XLBRIDGE.EXE"));
        ASSERT_TRUE(converter.open(QIODevice::WriteOnly));
        ASSERT_EQ(converter.write("MZ"), 2);
    }
    QString path(const char* relative) const { return root_.filePath(QString::fromUtf8(relative)); }
    QString programs() const { return path("usr/bin"); }
    // The per-user file under XDG_CONFIG_HOME, which points at config in the scratch tree.
    QString userSettings() const { return path("config/tolvik/tolvik.ini"); }

private:
    QTemporaryDir root_;
    // Members are built in declaration order, so root_ exists before path() is called here; both
    // variables are restored when the fixture is destroyed.
    EnvironmentVariable home_{"HOME", path("home")};
    EnvironmentVariable config_{"XDG_CONFIG_HOME", path("config")};
};

TEST_F(InstalledSettings, TheFirstStartFindsTheConverterAndWritesNothingUntilTheUserSaves) {
    app::AppState first;
    app::loadSettings(first, programs());
    EXPECT_EQ(first.ConverterPath, path("usr/libexec/tolvik/XLBRIDGE.EXE"));
    EXPECT_EQ(first.WorkFolder, path("home") + QLatin1Char('/'));
    EXPECT_FALSE(QFileInfo::exists(userSettings()));
    EXPECT_FALSE(QFileInfo::exists(path("usr/bin/tolvik.ini")));
    // For an installed program the settings path is the per-user file, even before that file
    // exists.
    EXPECT_EQ(app::settingsFilePath(programs()), userSettings());

    first.DbName = QStringLiteral("/data/販売.mdb");
    first.HeaderOn = 1;
    ASSERT_TRUE(app::saveSettings(first, programs()).ok());
    EXPECT_TRUE(QFileInfo::exists(userSettings()));
    EXPECT_FALSE(QFileInfo::exists(path("usr/bin/tolvik.ini")));

    app::AppState next;
    app::loadSettings(next, programs());
    EXPECT_EQ(next.DbName, first.DbName);
    EXPECT_EQ(next.HeaderOn, 1);
    EXPECT_EQ(next.ConverterPath, first.ConverterPath);
    // Found again, and never remembered: a later package may move it.
    EXPECT_EQ(Ini_Read(userSettings(), u"外部連携", u"Ｅｘｃｅｌ連携"), kIniError);
}

TEST_F(InstalledSettings, ASaveWhoseFolderCannotBeMadeFails) {
    QFile blocker(path("config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder would be
    // The config folder cannot be created over the file, so saving must report failure.
    EXPECT_FALSE(app::saveSettings(app::AppState(), programs()).ok());
}

}  // namespace

/*
 * Checks reading and writing INI files kept in CP932. It covers sections and keys, the sentinel
 * given for anything missing, the 254-byte cut on values, and writes that change only the line
 * they concern. Reads run against a sample parsed in memory. Writes go to files in a temporary
 * folder and are compared byte for byte, and a refused write must leave the file as it was.
 */
#include "common/ini_file.h"

#include "common/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;

// Encodes test text to the CP932 bytes the INI files are kept in.
QByteArray cp932(const QString& text) { return CodePage::cp932().encode(text).bytes; }

// Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// ASSERT here ends only this helper, not the test that calls it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The sample holds a comment, blanks around a key and in values, a value holding '=', a commented
// key, a line with no '=' and a duplicate key. It also has a second section and, last, a section
// whose name matches the first once its blanks are trimmed.
const QString kSample = QStringLiteral(
    "; 設定\r\n"
    "[環境設定]\r\n"
    "ＤＢ情報=/data/受注.mdb\r\n"
    "最大件数= 120\r\n"
    "empty=\r\n"
    "stored=ERROR\r\n"
    "spaced = x \r\n"
    "Mixed=case\r\n"
    "eq=a=b\r\n"
    ";hidden=1\r\n"
    "no equals sign\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "ソー=表ー\r\n"
    "\r\n"
    "[Other]\r\n"
    "key=other\r\n"
    "Ｅｘｃｅｌ=full\r\n"
    "[ 環境設定 ]\r\n"
    "late=hidden by the first section\r\n");

struct ReadCase {
    const char* name;
    QString section;
    QString key;
    QString expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniRead : public testing::TestWithParam<ReadCase> {};

// Each case parses the sample afresh. A missing section or key, an empty value, and a stored value
// equal to the sentinel all read as the sentinel.
TEST_P(IniRead, AnswersTheValueOrTheSentinel) {
    const ReadCase& c = GetParam();
    const IniFile file = IniFile::parse(cp932(kSample));
    EXPECT_EQ(file.read(c.section, c.key), c.expected);
}

// Section and key names ignore ASCII case only, so full-width letters must match exactly. Keys are
// trimmed but values keep their blanks. The first of two equal keys or sections wins, and a key in
// one section is not seen from another.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(
        ReadCase{"japanese_value", QStringLiteral("環境設定"), QStringLiteral("ＤＢ情報"), QStringLiteral("/data/受注.mdb")},
        ReadCase{"leading_blank_kept", QStringLiteral("環境設定"), QStringLiteral("最大件数"), QStringLiteral(" 120")},
        ReadCase{"empty_value", QStringLiteral("環境設定"), QStringLiteral("empty"), kIniError},
        ReadCase{"stored_sentinel", QStringLiteral("環境設定"), QStringLiteral("stored"), kIniError},
        ReadCase{"key_trimmed_value_kept", QStringLiteral("環境設定"), QStringLiteral("spaced"), QStringLiteral(" x ")},
        ReadCase{"key_case_ascii", QStringLiteral("環境設定"), QStringLiteral("mIXED"), QStringLiteral("case")},
        ReadCase{"section_case_ascii", QStringLiteral("OTHER"), QStringLiteral("KEY"), QStringLiteral("other")},
        ReadCase{"fullwidth_case_differs", QStringLiteral("Other"), QStringLiteral("ＥＸＣＥＬ"), kIniError},
        ReadCase{"fullwidth_exact", QStringLiteral("Other"), QStringLiteral("Ｅｘｃｅｌ"), QStringLiteral("full")},
        ReadCase{"value_holds_equals", QStringLiteral("環境設定"), QStringLiteral("eq"), QStringLiteral("a=b")},
        ReadCase{"comment_is_no_key", QStringLiteral("環境設定"), QStringLiteral(";hidden"), kIniError},
        ReadCase{"line_without_equals", QStringLiteral("環境設定"), QStringLiteral("no equals sign"), kIniError},
        ReadCase{"first_duplicate_wins", QStringLiteral("環境設定"), QStringLiteral("dup"), QStringLiteral("first")},
        ReadCase{"trail_bytes_like_brackets", QStringLiteral("環境設定"), QStringLiteral("ソー"), QStringLiteral("表ー")},
        ReadCase{"key_of_other_section", QStringLiteral("環境設定"), QStringLiteral("key"), kIniError},
        ReadCase{"first_section_of_a_name", QStringLiteral("環境設定"), QStringLiteral("late"), kIniError},
        ReadCase{"missing_section", QStringLiteral("外部連携"), QStringLiteral("key"), kIniError},
        ReadCase{"missing_key", QStringLiteral("環境設定"), QStringLiteral("nothing"), kIniError}),
    [](const auto& info) { return std::string(info.param.name); });

// Values read back at most 254 CP932 bytes and never end in half a double-byte character. 'a' plus
// 127 kanji is 255 bytes, so one kanji goes and 253 bytes remain. Half-width katakana are one byte
// each, so with 254 of them only the x goes.
TEST(IniRead, CutsLongValuesTo254BytesOnACharacter) {
    const std::pair<QString, QString> cases[] = {
        {QString(300, QChar('a')), QString(254, QChar('a'))},
        {QString(254, QChar('a')), QString(254, QChar('a'))},
        {QString(127, QChar(u'受')), QString(127, QChar(u'受'))},
        {QStringLiteral("a") + QString(127, QChar(u'受')), QStringLiteral("a") + QString(126, QChar(u'受'))},
        {QString(254, QChar(u'ｶ')) + QStringLiteral("x"), QString(254, QChar(u'ｶ'))},
    };
    for (const auto& [stored, expected] : cases) {
        const IniFile file = IniFile::parse(cp932(QStringLiteral("[s]\r\nk=") + stored + QStringLiteral("\r\n")));
        EXPECT_EQ(file.read(u"s", u"k"), expected) << stored.size();
    }
}

TEST(IniRead, AcceptsBareLineFeedsAndAMissingFinalLineEnd) {
    // parse takes raw bytes; a line may end in a lone LF, and the last line may have no line end.
    const IniFile file = IniFile::parse("[s]\na=1\nb=2");
    EXPECT_EQ(file.read(u"s", u"a"), QStringLiteral("1"));
    EXPECT_EQ(file.read(u"s", u"b"), QStringLiteral("2"));
}

TEST(IniRead, MissingFileGivesTheSentinel) {
    QTemporaryDir dir;
    // The file is never created, so the read falls back to the sentinel.
    EXPECT_EQ(Ini_Read(dir.filePath("none.ini"), u"s", u"k"), kIniError);
}

TEST(IniWrite, ValuesReadBackUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tolvik.ini");
    // These values look like INI syntax or sit at an edge: blanks at either end, '=', ';',
    // brackets, half-width katakana, extension characters, and 127 kanji, which fill the 254-byte
    // limit.
    const QString values[] = {
        QStringLiteral(" 120"), QStringLiteral("trailing  "), QStringLiteral("/data/受注 ①㈱髙.mdb"),
        QStringLiteral("a=b"), QStringLiteral(";x"), QStringLiteral("[x]"), QStringLiteral("ｶﾀｶﾅ"),
        QString(127, QChar(u'受')),
    };
    // Each write replaces the same key, so every round reads back the latest value.
    for (const QString& value : values) {
        ASSERT_TRUE(Ini_Write(path, QStringLiteral("環境設定"), QStringLiteral("ＤＢ情報"), value).ok());
        EXPECT_EQ(Ini_Read(path, u"環境設定", u"ＤＢ情報"), value);
    }
}

TEST(IniWrite, CreatesTheFileWithTheSectionAndKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tolvik.ini");
    ASSERT_TRUE(Ini_Write(path, QStringLiteral("外部連携"), QStringLiteral("Ｅｘｃｅｌ連携"), QStringLiteral("/opt/x")).ok());
    // A new file gets the section line and then the key line, each ended by CRLF.
    EXPECT_EQ(fileBytes(path), cp932(QStringLiteral("[外部連携]\r\nＥｘｃｅｌ連携=/opt/x\r\n")));
}

TEST(IniWrite, ChangesOnlyItsOwnLineAndKeepsEverythingElseByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tolvik.ini");
    // A comment with bytes that are not CP932 (as a UTF-8 editor might leave), LF line ends,
    // the key spelt in another case, a blank line closing the section.
    const QByteArray invalid = QByteArray::fromHex("a0fffe");
    writeBytes(path, "; note " + invalid + "\n[Env]\nDB=old\nkeep=1\n\n[Tail]\nz=9\n");

    // The section is matched whatever its case, and the existing key keeps its own spelling, DB.
    // The added key goes at the end of its section before the blank line, and the new section goes
    // at the end of the file. Every line end comes out as CRLF, while the bytes that are not CP932
    // stay as they were.
    ASSERT_TRUE(Ini_Write(path, QStringLiteral("env"), QStringLiteral("db"), QStringLiteral("new")).ok());
    ASSERT_TRUE(Ini_Write(path, QStringLiteral("ENV"), QStringLiteral("added"), QStringLiteral("2")).ok());
    ASSERT_TRUE(Ini_Write(path, QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v")).ok());

    EXPECT_EQ(fileBytes(path),
              "; note " + invalid + "\r\n[Env]\r\nDB=new\r\nkeep=1\r\nadded=2\r\n\r\n[Tail]\r\nz=9\r\n[New]\r\nk=v\r\n");
}

TEST(IniWrite, CharacterOutsideCp932IsStoredAsQuestionMark) {
    // A default IniFile starts empty and is written in memory, so bytes() shows what would be
    // stored.
    IniFile file;
    ASSERT_TRUE(file.write(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("a😀")).ok());
    EXPECT_EQ(file.read(u"s", u"k"), QStringLiteral("a?"));
    EXPECT_EQ(file.bytes(), QByteArray("[s]\r\nk=a?\r\n"));
}

TEST(IniWrite, RefusesWhatOneLineCannotHoldAndLeavesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tolvik.ini");
    writeBytes(path, "[s]\r\nk=v\r\n");
    // Refused: values holding a line break; keys that hold '=', are empty, or start with ';' or a
    // blank; and sections that are empty or hold a line break.
    const std::tuple<QString, QString, QString> refused[] = {
        {QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("a\r\nx=y")},
        {QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("a\nb")},
        {QStringLiteral("s"), QStringLiteral("a=b"), QStringLiteral("v")},
        {QStringLiteral("s"), QString(), QStringLiteral("v")},
        {QStringLiteral("s"), QStringLiteral(";k"), QStringLiteral("v")},
        {QStringLiteral("s"), QStringLiteral(" k"), QStringLiteral("v")},
        {QString(), QStringLiteral("k"), QStringLiteral("v")},
        {QStringLiteral("s\n[t]"), QStringLiteral("k"), QStringLiteral("v")},
    };
    for (const auto& [section, key, value] : refused) {
        const Result<void> written = Ini_Write(path, section, key, value);
        EXPECT_FALSE(written.ok()) << key.toStdString();
        // Every refusal carries a message.
        EXPECT_FALSE(written.error().message.isEmpty());
    }
    // No refused write may touch the file.
    EXPECT_EQ(fileBytes(path), QByteArray("[s]\r\nk=v\r\n"));
}

TEST(IniWrite, ReportsAFolderItCannotWriteIn) {
    QTemporaryDir dir;
    // The folder 'missing' does not exist, so the file cannot be created there.
    const Result<void> written = Ini_Write(dir.filePath("missing/tolvik.ini"), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(written.ok());
}

TEST(IniWrite, DoesNotReplaceAFileItCannotRead) {
    QTemporaryDir dir;
    // A folder stands where the file should be, so reading fails and the write must stop without
    // removing the folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tolvik.ini")));
    const QString path = dir.filePath("tolvik.ini");
    EXPECT_FALSE(Ini_Write(path, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")).ok());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

}  // namespace

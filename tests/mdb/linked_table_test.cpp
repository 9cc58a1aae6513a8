// Linked tables: the back-end looked for where the link says, beside the database and in the
// folders given; ODBC links refused without their password showing.
#include "common/error_catalog.h"
#include "mdb/database.h"
#include "mdb/table_reader.h"
#include "mkmdb.h"
#include "support/cli_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvik;
using namespace tolvik::mdb;
using tolvik::test::CliRun;
using tolvik::test::runCli;

namespace {

// This is the Windows drive path stored in the link, and the tests never create it. The back-end
// can only be reached by its file name, and refusals are expected to quote this path.
const QString kStoredBackEnd = QStringLiteral("Z:\\data\\売上BE.mdb");
// The ODBC link's password; the tests check that no error or command-line output ever contains it.
const QString kOdbcPassword = QStringLiteral("hunter2");

// Reads every row of a table through openTable and collects column 1. On a failure it records a
// test failure and returns the rows gathered so far, so a missing back-end gives a short list
// rather than stopping the test.
QStringList namesOf(const Database& database, const QString& table) {
    QStringList rows;
    auto reader = database.openTable(table);
    EXPECT_TRUE(reader.ok()) << reader.error().message.toStdString();
    if (!reader) return rows;
    for (;;) {
        auto more = (*reader)->next();
        EXPECT_TRUE(more.ok());
        // next yields false at the end of the table; both an error and the end stop the loop.
        if (!more || !*more) return rows;
        // std::get requires column 1 to hold a QString; in the back-end that column is the 名前 text
        // column.
        rows << std::get<QString>((*reader)->value(1));
    }
}

// A front-end (リンク.mdb) in one folder with links to a back-end (its table 伝票), to a back-end
// that keeps a password the link holds, and to an ODBC data source; the back-ends are written
// in a folder of their own for each case to place.
class LinkedTables : public ::testing::Test {
protected:
    // Builds a front-end with one local table, three links and a query over the first link. Both
    // back-ends are written only into the other folder, so each test decides whether the front-end
    // can find them.
    void SetUp() override {
        ASSERT_TRUE(front.isValid() && elsewhere.isValid());
        frontEnd = front.filePath(QStringLiteral("リンク.mdb"));
        mkmdb::Database db;
        db.addTable("ローカル", {{"番号", mkmdb::dbLong}}).addRow({1});
        // The fields are, in order, the link name, the stored database path, the foreign table,
        // the connect string, and whether the link is ODBC.
        db.addLink({"伝票リンク", kStoredBackEnd.toStdString(), "伝票", "", false});
        // The connect string carries the back-end's password; the stored UNC path is never
        // created, but a file named 鍵.mdb can be placed beside the front-end.
        db.addLink({"鍵付き", "\\\\server\\share\\鍵.mdb", "伝票", ";PWD=secret", false});
        // An ODBC link has no database path, so its source and password live only in the connect
        // string.
        db.addLink({"在庫", "", "dbo.在庫", "ODBC;DSN=倉庫;UID=u;PWD=" + kOdbcPassword.toStdString(), true});
        mkmdb::SelectQuery query;
        query.sources = {{"伝票リンク", ""}};
        query.columns = {{"[伝票リンク].[名前]", ""}};
        // Its only source is the linked table, so the command-line test reads through the link by
        // querying it.
        db.addQuery("伝票一覧", query);
        ASSERT_TRUE(db.write(frontEnd.toStdString()).ok());
        // Nothing is written at kStoredBackEnd; the back-ends exist only in the other folder.
        ASSERT_TRUE(writeBackEnd(elsewhere.filePath(QStringLiteral("売上BE.mdb")), "").ok());
        // This back-end is protected by the same password that its link's connect string keeps.
        ASSERT_TRUE(writeBackEnd(elsewhere.filePath(QStringLiteral("鍵.mdb")), "secret").ok());
    }

    // Writes a back-end whose table 伝票 holds the rows (1, 甲) and (2, 乙), with the given password
    // passed to setPassword. The write result is returned for the caller to assert.
    static Result<void> writeBackEnd(const QString& path, const std::string& password) {
        mkmdb::Database db;
        auto& table = db.addTable("伝票", {{"番号", mkmdb::dbLong}, {"名前", mkmdb::dbText, 20}});
        table.addRow({1, "甲"});
        table.addRow({2, "乙"});
        db.setPassword(password);
        return db.write(path.toStdString());
    }

    // QFile::copy fails when the target exists, so a caller that repeats this must remove the
    // earlier copy first.
    void placeBesideFrontEnd(const QString& name) {
        ASSERT_TRUE(QFile::copy(elsewhere.filePath(name), front.filePath(name)));
    }

    // Each test gets fresh temporary folders, which are removed when the fixture is destroyed.
    QTemporaryDir front;
    QTemporaryDir elsewhere;
    QString frontEnd;
};

TEST_F(LinkedTables, AreListedWithTheTablesAndTellTheirKind) {
    const auto database = Database::open(frontEnd);
    ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
    const Database& db = **database;
    // Links are found by tableIndex just as local tables are.
    const qsizetype linked = db.tableIndex(u"伝票リンク"), odbc = db.tableIndex(u"在庫");
    ASSERT_GE(linked, 0);
    ASSERT_GE(odbc, 0);
    // link gives the kind, stored path and foreign name of a link, and an empty optional for a
    // local table.
    EXPECT_EQ(db.link(linked)->kind(), TableLink::Kind::Access);
    EXPECT_EQ(db.link(linked)->database(), kStoredBackEnd);
    EXPECT_EQ(db.link(linked)->foreignName(), QStringLiteral("伝票"));
    EXPECT_EQ(db.link(odbc)->kind(), TableLink::Kind::Odbc);
    EXPECT_FALSE(db.link(db.tableIndex(u"ローカル")).has_value());
    // A link is not counted as a system table, while MSysObjects is.
    EXPECT_FALSE(db.isSystemTable(linked));
    EXPECT_TRUE(db.isSystemTable(db.tableIndex(u"MSysObjects")));
}

TEST_F(LinkedTables, ReadTheBackEndFoundBesideOrInAFolderGiven) {
    struct Case {
        const char* name;
        bool beside;
        bool folderGiven;
        bool found;
    } cases[] = {{"beside the front-end", true, false, true},
                 {"in a folder given", false, true, true},
                 {"nowhere", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a back-end beside the front-end, because an earlier case may
        // have copied one there.
        QFile::remove(front.filePath(QStringLiteral("売上BE.mdb")));
        if (c.beside) placeBesideFrontEnd(QStringLiteral("売上BE.mdb"));
        OpenOptions options;
        // The folder given holds a file with the same name as the last part of the stored path.
        if (c.folderGiven) options.linkFolders = {elsewhere.path()};
        // The open succeeds in every case; whether the back-end is found only shows when the
        // linked table is read.
        const auto database = Database::open(frontEnd, options);
        ASSERT_TRUE(database.ok());
        const auto fields = (*database)->fields(QStringLiteral("伝票リンク"));
        if (!c.found) {
            ASSERT_FALSE(fields.ok());
            // A back-end found nowhere gives kInvalidPath, with the stored path quoted in the
            // message.
            EXPECT_EQ(fields.error().number, kInvalidPath);
            EXPECT_TRUE(fields.error().message.contains(kStoredBackEnd)) << fields.error().message.toStdString();
            // openTable is refused with the same number as fields.
            EXPECT_EQ((*database)->openTable(QStringLiteral("伝票リンク")).error().number, kInvalidPath);
            continue;
        }
        ASSERT_TRUE(fields.ok()) << fields.error().message.toStdString();
        // The fields come from the back-end's table 伝票, so the second one is 名前.
        ASSERT_EQ(fields->size(), 2);
        EXPECT_EQ((*fields)[1].name, QStringLiteral("名前"));
        EXPECT_EQ(namesOf(**database, QStringLiteral("伝票リンク")), QStringList({"甲", "乙"}));
    }
}

// A failed lookup is not kept: after addLinkFolder, the same open database resolves the link it
// could not follow before.
TEST_F(LinkedTables, AFolderAddedLaterServesTheLinksNotYetFollowed) {
    const auto database = Database::open(frontEnd);
    ASSERT_TRUE(database.ok());
    EXPECT_FALSE((*database)->fields(QStringLiteral("伝票リンク")).ok());
    (*database)->addLinkFolder(elsewhere.path());
    EXPECT_EQ(namesOf(**database, QStringLiteral("伝票リンク")), QStringList({"甲", "乙"}));
}

// The link's own password opens the protected back-end without asking. A link that keeps none
// fails with kBadPassword unless backEndPassword supplies a password.
TEST_F(LinkedTables, ABackEndOpensWithThePasswordItsLinkKeepsElseTheOneAskedFor) {
    placeBesideFrontEnd(QStringLiteral("鍵.mdb"));
    const auto database = Database::open(frontEnd);
    ASSERT_TRUE(database.ok());
    EXPECT_EQ(namesOf(**database, QStringLiteral("鍵付き")), QStringList({"甲", "乙"}));

    // The same back-end behind a link that keeps no password: asked for, or refused.
    mkmdb::Database db;
    // A relative stored path, which is resolved against the front-end's folder where 鍵.mdb was
    // copied.
    db.addLink({"鍵無し", "鍵.mdb", "伝票", "", false});
    const QString other = front.filePath(QStringLiteral("別.mdb"));
    ASSERT_TRUE(db.write(other.toStdString()).ok());
    // With no callback set, the protected back-end is refused with kBadPassword when its fields
    // are read.
    EXPECT_EQ((*Database::open(other))->fields(QStringLiteral("鍵無し")).error().number, kBadPassword);
    QStringList asked;
    OpenOptions options;
    // The callback receives the path of the back-end that was found and returns the password to
    // try; each call is recorded.
    options.backEndPassword = [&asked](const QString& path) -> std::optional<Password> {
        asked << path;
        return Password(QStringLiteral("secret"));
    };
    const auto asking = Database::open(other, options);
    EXPECT_EQ(namesOf(**asking, QStringLiteral("鍵無し")), QStringList({"甲", "乙"}));
    // It is asked exactly once, and with the resolved full path rather than the stored relative
    // one.
    EXPECT_EQ(asked, QStringList{front.filePath(QStringLiteral("鍵.mdb"))});
}

TEST_F(LinkedTables, AnOdbcLinkIsRefusedNamingItsSourceNeverItsPassword) {
    const auto database = Database::open(frontEnd);
    ASSERT_TRUE(database.ok());
    // Both fields and openTable are refused the same way. The message names the data source from
    // DSN= but leaves the password out.
    for (const auto& error : {(*database)->fields(QStringLiteral("在庫")).error(),
                              (*database)->openTable(QStringLiteral("在庫")).error()}) {
        EXPECT_EQ(error.number, kOdbcConnectionFailed);
        EXPECT_TRUE(error.message.contains(QStringLiteral("倉庫"))) << error.message.toStdString();
        EXPECT_FALSE(error.message.contains(kOdbcPassword));
    }
}

// Runs the command-line tool as a separate process. tables prints a link with a tab and "linked"
// or "odbc", and a local table bare.
TEST_F(LinkedTables, TheCommandLineTagsLinksAndSearchesTheFoldersGiven) {
    const CliRun tables = runCli({QStringLiteral("tables"), frontEnd});
    ASSERT_EQ(tables.exitCode, 0) << tables.err.toStdString();
    const QStringList lines = tables.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("伝票リンク\tlinked")));
    EXPECT_TRUE(lines.contains(QStringLiteral("在庫\todbc")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ローカル")));

    const QString statement = QStringLiteral("SELECT 名前 FROM 伝票一覧 WHERE 名前 Like '乙*'");
    // Without --link-folder, the query through the link exits with 1. Its stderr starts with error
    // number 3044 and quotes the stored path.
    const CliRun missing = runCli({QStringLiteral("sql"), frontEnd, statement});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("3044: "))) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains(kStoredBackEnd));

    // With --link-folder placed before the database path, the same query finds the back-end. The
    // output is a header line, then each value in double quotes.
    const CliRun found = runCli({QStringLiteral("sql"), QStringLiteral("--link-folder"), elsewhere.path(), frontEnd, statement});
    ASSERT_EQ(found.exitCode, 0) << found.err.toStdString();
    // Like '乙*' keeps only the row whose name starts with 乙.
    EXPECT_EQ(found.out, QStringLiteral("名前\n\"乙\"\n"));

    const CliRun odbc = runCli({QStringLiteral("sql"), frontEnd, QStringLiteral("SELECT * FROM 在庫")});
    // The ODBC refusal is number 3151. Neither stdout nor stderr of any run contains the ODBC
    // password.
    EXPECT_TRUE(odbc.err.startsWith(QStringLiteral("3151: "))) << odbc.err.toStdString();
    EXPECT_FALSE((odbc.out + odbc.err + tables.out + tables.err).contains(kOdbcPassword));
}

// A DSN with a value gives just that value as source. Otherwise source is the connect string with
// its PWD pair removed, and the key is matched in any case even with spaces around it. password
// keeps the value's own spaces, and an empty connect string gives empty results for both.
TEST(TableLinkSource, NamesTheDataSourceWithoutThePassword) {
    struct Case {
        const char* connect;
        const char* source;
        const char* password;
    } cases[] = {
        {"ODBC;DSN=倉庫;UID=u;PWD=hunter2", "倉庫", "hunter2"},
        {"ODBC;DRIVER={SQL Server};SERVER=db1;pwd=hunter2;DATABASE=在庫", "ODBC;DRIVER={SQL Server};SERVER=db1;DATABASE=在庫",
         "hunter2"},
        {"ODBC; Pwd = x ;DSN=", "ODBC;DSN=", " x "},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connect);
        const TableLink link(TableLink::Kind::Odbc, {}, QStringLiteral("t"), QString::fromUtf8(c.connect));
        EXPECT_EQ(link.source(), QString::fromUtf8(c.source));
        EXPECT_EQ(link.password().text(), QString::fromUtf8(c.password));
    }
    // For a link of the other kind, source is the stored database path, and the password still
    // comes from the connect string.
    const TableLink access(TableLink::Kind::Access, kStoredBackEnd, QStringLiteral("t"), QStringLiteral(";PWD=secret"));
    EXPECT_EQ(access.source(), kStoredBackEnd);
    EXPECT_EQ(access.password().text(), QStringLiteral("secret"));
}

// The real files: a front-end made by Access 2007 whose Table2 links to Table1 of
// Z:\jackcess_test\linkeeTest.accdb.
class RealLinkedTables : public ::testing::Test {
protected:
    // Copies the sample front-end and its back-end into separate folders, so the link is only
    // found through a folder given until the back-end is moved beside the front-end.
    void SetUp() override {
        const QString source = QStringLiteral(TOLVIK_TESTDATA_DIR "/real-world");
        if (!QFile::exists(source + QStringLiteral("/linkerTestV2007.accdb")))
            GTEST_SKIP() << "shared test data not present: " << source.toStdString();
        ASSERT_TRUE(front.isValid() && back.isValid());
        frontEnd = front.filePath(QStringLiteral("linkerTestV2007.accdb"));
        ASSERT_TRUE(QFile::copy(source + QStringLiteral("/linkerTestV2007.accdb"), frontEnd));
        ASSERT_TRUE(QFile::copy(source + QStringLiteral("/linkeeTest.accdb"), back.filePath(QStringLiteral("linkeeTest.accdb"))));
    }

    QTemporaryDir front;
    QTemporaryDir back;
    QString frontEnd;
};

TEST_F(RealLinkedTables, ReadThroughTheLinkWhereTheBackEndIsFound) {
    const auto alone = Database::open(frontEnd);
    ASSERT_TRUE(alone.ok()) << alone.error().message.toStdString();
    // Table2 is the link: with its back-end in another folder it is refused, quoting its stored
    // path, while the local Table1 still reads.
    const auto refused = (*alone)->openTable(QStringLiteral("Table2"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().number, kInvalidPath);
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("Z:\\jackcess_test\\linkeeTest.accdb")));
    EXPECT_EQ(namesOf(**alone, QStringLiteral("Table1")), QStringList{"foo"});

    OpenOptions options;
    options.linkFolders = {back.path()};
    const auto withFolder = Database::open(frontEnd, options);
    ASSERT_TRUE(withFolder.ok());
    EXPECT_EQ(namesOf(**withFolder, QStringLiteral("Table2")), QStringList{"bar"});

    // Once the back-end is moved beside the front-end, a plain open with no folders follows the
    // link.
    ASSERT_TRUE(QFile::rename(back.filePath(QStringLiteral("linkeeTest.accdb")), front.filePath(QStringLiteral("linkeeTest.accdb"))));
    const auto beside = Database::open(frontEnd);
    ASSERT_TRUE(beside.ok());
    EXPECT_EQ(namesOf(**beside, QStringLiteral("Table2")), QStringList{"bar"});
    const qsizetype linked = (*beside)->tableIndex(u"Table2");
    EXPECT_EQ((*beside)->link(linked)->kind(), TableLink::Kind::Access);
    // The flat table of the file's complex columns is the engine's own.
    EXPECT_TRUE((*beside)->isSystemTable((*beside)->tableIndex(u"f_C90168F76C704EA0869A521D4690302A_Data")));
}

}  // namespace

/*
 * Checks Database::open and the catalog accessors that are reached through its result. Open
 * failures use paths made in a temporary directory, and each path is mapped to an error number
 * from the catalog. The catalog tests read shared sample files under TOLVIK_TESTDATA_DIR and skip
 * when those files are absent. A successful open gives a result that is dereferenced twice to
 * reach the Database. Its tableNames, queryNames, tableIndex, fields and textCodePage are then
 * compared with the known contents of each sample.
 */
#include "common/error_catalog.h"
#include "mdb/database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tolvik;
using namespace tolvik::mdb;

namespace {

const QString kTestData = QStringLiteral(TOLVIK_TESTDATA_DIR);

// Joins a bare name onto kTestData with one slash, so "nwind.mdb" becomes kTestData +
// "/nwind.mdb".
QString testFile(const char* name) { return kTestData + QLatin1Char('/') + QLatin1String(name); }

// Every path here must be refused with a nonempty message: a missing file and an empty path give
// kFileNotFound, the directory itself gives kInvalidPath, and files whose content is no database
// give kUnrecognisedFormat.
TEST(DatabaseOpen, RefusesWhatIsNotAReadableDatabase) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nothing.mdb"));
    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Unlike the empty file below, this one has bytes to read, so both a filled file and an empty
    // file are tried.
    file.write(QByteArray(8192, 'x'));
    file.close();
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    // The QFile is a temporary, so the file is created with zero bytes and closed at once.
    QFile(empty).open(QIODevice::WriteOnly);
    // Opening a pipe nobody writes would wait for ever.
    const QString pipe = dir.filePath(QStringLiteral("pipe.mdb"));
    // mkfifo returns 0 on success; without the pipe the pipe case could not be checked, so the
    // test stops here instead.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // Each case pairs a path with the error number open must give; /dev/zero yields bytes without
    // end and must be refused as unrecognised rather than missing.
    struct Case {
        QString path;
        int number;
    } cases[] = {{missing, kFileNotFound}, {QString(), kFileNotFound}, {dir.path(), kInvalidPath},
                 {text, kUnrecognisedFormat}, {empty, kUnrecognisedFormat}, {pipe, kUnrecognisedFormat},
                 {QStringLiteral("/dev/zero"), kUnrecognisedFormat}};
    for (const Case& c : cases) {
        const auto opened = Database::open(c.path);
        // ASSERT stops at the first path that opens, so error() is only read from a failed result;
        // the path is streamed so a failure names its case.
        ASSERT_FALSE(opened.ok()) << c.path.toStdString();
        EXPECT_EQ(opened.error().number, c.number) << c.path.toStdString();
        EXPECT_FALSE(opened.error().message.isEmpty());
    }
}

TEST(DatabaseOpen, RefusesAFileItCannotRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.mdb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, '\0'));
    file.close();
    ASSERT_TRUE(file.setPermissions(QFileDevice::Permissions()));
    // If the file still opens after every permission is removed, as it does for a superuser, the
    // refusal cannot be observed, so the test is skipped.
    if (file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "permissions do not bind this user";
    const auto opened = Database::open(path);
    ASSERT_FALSE(opened.ok());
    // A file that exists but cannot be read gives kCannotOpenFile, which is kept apart from
    // kFileNotFound.
    EXPECT_EQ(opened.error().number, kCannotOpenFile);
}

// tableNames keeps catalog order and includes the MSys tables, so Table2 comes after five system
// tables and Table1.
TEST(DatabaseCatalog, ListsTablesAndQueriesInCatalogOrderWithSystemTables) {
    if (!QFile::exists(testFile("queryTestV2000.mdb"))) GTEST_SKIP() << "shared test data not present";
    const auto db = Database::open(testFile("queryTestV2000.mdb"));
    ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
    EXPECT_EQ((*db)->tableNames(),
              QStringList({"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships", "MSysAccessObjects",
                           "Table1", "Table2", "Table3"}));
    EXPECT_EQ((*db)->queryNames(),
              QStringList({"SelectQuery", "UpdateQuery", "AppendQuery", "DeleteQuery", "MakeTableQuery",
                           "CrosstabQuery", "UnionQuery", "PassthroughQuery", "DataDefinitionQuery"}));
    // tableIndex ignores case: "table2" finds Table2 at index 6, and an unknown name gives -1.
    EXPECT_EQ((*db)->tableIndex(u"table2"), 6);
    EXPECT_EQ((*db)->tableIndex(u"NoSuchTable"), -1);
    // "UNIONQUERY" matches UnionQuery, the seventh query, so the index is 6.
    EXPECT_EQ((*db)->queryIndex(u"UNIONQUERY"), 6);
    // Unlike the nwind sample below, this file reports no text code page.
    EXPECT_TRUE((*db)->textCodePage().isEmpty());
}

TEST(DatabaseCatalog, FieldsCarryTheEngineTypeCodesInColumnOrder) {
    if (!QFile::exists(testFile("testV2000.mdb"))) GTEST_SKIP() << "shared test data not present";
    const auto db = Database::open(testFile("testV2000.mdb"));
    ASSERT_TRUE(db.ok());
    // The table is named in lower case here and still yields its nine columns, A to I.
    const auto fields = (*db)->fields(QStringLiteral("table1"));
    ASSERT_TRUE(fields.ok());
    QStringList names;
    QList<int> types;
    for (const FieldDef& f : *fields) {
        names.append(f.name);
        types.append(f.type);
    }
    EXPECT_EQ(names, QStringList({"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    // type holds the engine's numeric type code for each column in order; A and B are both dbText.
    EXPECT_EQ(types, QList<int>({dbText, dbText, dbByte, dbInteger, dbLong, dbDouble, dbDate, dbCurrency, dbBoolean}));
    // The size of column B is its declared length of 100.
    EXPECT_EQ(fields->at(1).size, 100);

    const auto replication = (*db)->fields(QStringLiteral("Table4"));
    ASSERT_TRUE(replication.ok());
    // The raw code 15, which has no named constant here, is passed through unchanged for Table4's
    // second column.
    EXPECT_EQ(replication->at(1).type, 15);

    const auto missing = (*db)->fields(QStringLiteral("NoSuchTable"));
    ASSERT_FALSE(missing.ok());
    // An unknown table gives a failed result with kNoSuchTable, not an empty list.
    EXPECT_EQ(missing.error().number, kNoSuchTable);
}

TEST(DatabaseCatalog, Jet3TextUsesTheCodePageTheHeaderRecords) {
    if (!QFile::exists(testFile("nwind.mdb"))) GTEST_SKIP() << "shared test data not present";
    const auto db = Database::open(testFile("nwind.mdb"));
    ASSERT_TRUE(db.ok());
    // nwind.mdb records CP1252 in its header, and that page is what lets tableIndex match the
    // non-ASCII name Umsätze.
    EXPECT_EQ((*db)->textCodePage(), "CP1252");
    EXPECT_GE((*db)->tableIndex(QString::fromUtf8("Umsätze")), 0);
}

}  // namespace

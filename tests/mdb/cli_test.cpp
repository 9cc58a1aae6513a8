// tolvik-cli tables and fields, run as a user's script runs them.
#include "mkmdb.h"
#include "support/cli_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

#include <gtest/gtest.h>

namespace {

using tolvik::test::CliRun;
using tolvik::test::runCli;

// Each test writes a fresh database with two tables, 得意先 with three typed columns and Orders, plus
// one query over 得意先.
class CatalogCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("顧客.mdb"));
        mkmdb::Database db;
        db.addTable("得意先", {{"番号", mkmdb::dbLong}, {"名前", mkmdb::dbText, 30}, {"登録日", mkmdb::dbDate}});
        db.addTable("Orders", {{"Id", mkmdb::dbLong}});
        mkmdb::SelectQuery query;
        query.sources = {{"得意先", ""}};
        // A plain SELECT * over 得意先 is enough to put a query object into the catalog.
        query.columns = {{"*", ""}};
        db.addQuery("得意先一覧", query);
        ASSERT_TRUE(db.write(path.toStdString()).ok());
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(CatalogCli, TablesListsTablesThenQueriesWithSystemObjectsMarked) {
    const CliRun run = runCli({QStringLiteral("tables"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // At least the two tables, the query and MSysObjects.
    ASSERT_GE(lines.size(), 4);
    // A system table's line is its name, a tab and "system".
    EXPECT_TRUE(lines.contains(QStringLiteral("MSysObjects\tsystem")));
    // 得意先 was added before Orders and must be listed before it.
    EXPECT_LT(lines.indexOf(QStringLiteral("得意先")), lines.indexOf(QStringLiteral("Orders")));
    // Queries come after every table, each name followed by a space and an asterisk.
    EXPECT_EQ(lines.last(), QStringLiteral("得意先一覧 *"));
}

TEST_F(CatalogCli, FieldsListsNamesAndTypeCodesInColumnOrder) {
    const CliRun run = runCli({QStringLiteral("fields"), path, QStringLiteral("得意先")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // One line per column, name and type code separated by a tab: Long 4, Text 10, Date 8, in the
    // order the columns were defined.
    EXPECT_EQ(run.out, QStringLiteral("番号\t4\n名前\t10\n登録日\t8\n"));
}

// A missing file gives 3024, a missing table 3078, a folder given as the database 3044, and
// missing arguments exit 2 with a usage line; all five leave standard output empty.
TEST_F(CatalogCli, FailuresGoToStandardErrorWithTheEngineNumber) {
    struct Case {
        QStringList args;
        int exitCode;
        QString errStart;
    } cases[] = {
        {{QStringLiteral("tables"), dir.filePath(QStringLiteral("none.mdb"))}, 1, QStringLiteral("3024: ")},
        {{QStringLiteral("fields"), path, QStringLiteral("無い表")}, 1, QStringLiteral("3078: ")},
        {{QStringLiteral("fields"), dir.path(), QStringLiteral("x")}, 1, QStringLiteral("3044: ")},
        {{QStringLiteral("tables")}, 2, QStringLiteral("usage: ")},
        {{QStringLiteral("fields"), path}, 2, QStringLiteral("usage: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(c.errStart)) << run.err.toStdString();
    }
}

// A row of the catalog (MSysObjects) in a file's bytes: the offsets of its page and of the row's
// first byte and the byte after its last.
struct CatalogRow {
    // A page of -1 means no catalog row holding the name was found.
    qsizetype page = -1;
    int start = 0;
    int end = 0;
};

// The catalog row holding `name`, stored as UTF-16 or compressed.
CatalogRow catalogRowNaming(const QByteArray& bytes, const QString& name) {
    // Pages are 4096 bytes; the loop starts at the second page, skipping the header page.
    constexpr qsizetype kPage = 4096;
    // The name's UTF-16 code units taken as raw bytes in the host's byte order.
    const QByteArray wide(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    for (qsizetype page = kPage; page + kPage <= bytes.size(); page += kPage) {
        const QByteArray content = bytes.mid(page, kPage);
        // Only pages whose first byte is 1 and whose 32-bit value at offset 4 is 2 are searched,
        // the same offset the corruption tests read as a data page's owning definition page.
        if (content[0] != 1 || qFromLittleEndian<uint32_t>(content.constData() + 4) != 2) continue;
        qsizetype at = content.indexOf(wide);
        // A name stored compressed appears as single bytes, so its Latin-1 form is tried next.
        if (at < 0) at = content.indexOf(name.toLatin1());
        if (at < 0) continue;
        // The row count is at 0x0c, and each row's 16-bit start offset follows it from 0x0e.
        const int rows = qFromLittleEndian<uint16_t>(content.constData() + 0x0c);
        for (int row = 0, end = kPage; row < rows; ++row) {
            // The top three bits are flags and are masked off; the offset is the row's first byte.
            const int start = qFromLittleEndian<uint16_t>(content.constData() + 0x0e + 2 * row) & 0x1fff;
            if (start <= at && at < end) return {page, start, end};
            // Rows fill the page from its end backwards, so each row ends where the one before it
            // starts: starts 0x0f80 and 0x0f00 give rows 0x0f80 to 0x1000 and 0x0f00 to 0x0f80.
            end = start;
        }
    }
    return {};
}

// A damaged catalog never makes a library write to the program's output: a table whose name
// became unusable is left out of the list with the program's own note, a row that cannot be
// taken apart is damage (3343), and standard output holds only what the command prints.
TEST_F(CatalogCli, ADamagedCatalogGivesTheProgramsOwnWordsOnly) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is read once; each case damages its own copy.
    const QByteArray whole = file.readAll();
    const CatalogRow orders = catalogRowNaming(whole, QStringLiteral("Orders"));
    ASSERT_GE(orders.page, 0);
    // The exact text expected on standard error when one catalog entry is left out.
    const QString note = QStringLiteral("注意: データベースのカタログに読めない項目が 1 件あったため、一覧から除きました\n");
    const struct {
        const char* what;
        std::function<void(QByteArray&)> change;
        QStringList args;
        int exitCode;
        QString out;
        QString err;
    } cases[] = {
        {"a control character in a table's name",
         [&](QByteArray& b) {
             const qsizetype row = orders.page + orders.start;
             const qsizetype at = b.indexOf('d', row);
             // The changed byte must lie within the Orders row itself, not in a row after it.
             ASSERT_TRUE(at > row && at < orders.page + orders.end);
             b[at] = '\x01';
         },
         {QStringLiteral("tables"), QString()}, 0, QString(), note},
        {"the same, a table read from it",
         [&](QByteArray& b) { b[b.indexOf('d', orders.page + orders.start)] = '\x01'; },
         {QStringLiteral("sql"), QString(), QStringLiteral("SELECT 番号 FROM 得意先")}, 0, QStringLiteral("番号\n"), note},
        {"a catalog row's count of variable columns beyond the row",
         [&](QByteArray& b) {
             const qsizetype row = orders.page + orders.start;
             // A row starts with its 16-bit column count, and its null mask at the row's end takes
             // one bit per column, rounded up: 9 columns give (9 + 7) / 8 = 2 bytes.
             const int nullMask = (qFromLittleEndian<uint16_t>(b.constData() + row) + 7) / 8;
             // The two bytes just before the null mask, the count of variable columns, become
             // 0xff00, 65280, far more than the row holds.
             qToLittleEndian<uint16_t>(0xff00, b.data() + orders.page + orders.end - 1 - nullMask - 1);
         },
         {QStringLiteral("tables"), QString()}, 1, QString(), QStringLiteral("3343: ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = whole;
        c.change(bytes);
        // Every case writes the same damaged.mdb, truncated first.
        const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        QStringList args = c.args;
        args[1] = damaged;
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        if (c.args[0] == QStringLiteral("tables") && c.exitCode == 0) {
            const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            EXPECT_TRUE(lines.contains(QStringLiteral("得意先")) && lines.contains(QStringLiteral("得意先一覧 *")));
            // No part of the damaged name may show, neither as it was nor as changed.
            EXPECT_FALSE(run.out.contains(QStringLiteral("Or"))) << run.out.toStdString();
        } else {
            EXPECT_EQ(run.out, c.out);
        }
        // A success must put exactly the note on standard error; a failure starts with its number
        // and is one line long.
        if (c.exitCode == 0) EXPECT_EQ(run.err, c.err);
        else EXPECT_TRUE(run.err.startsWith(c.err) && run.err.count(QLatin1Char('\n')) == 1) << run.err.toStdString();
    }
}

}  // namespace

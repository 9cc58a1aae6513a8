// Damaged copies of real databases, one damage at a time, read by tolvik-cli as a user's script
// reads them: `sql` and `run` each end within a time bound, with the undamaged file's rows or a
// 3343, never with more output than the undamaged file gives, never with a crash.
#include "condfile/condition_file.h"
#include "mdb/page_file.h"
#include "mdb/usage_map.h"

#include "mkmdb.h"
#include "support/qt_printers.h"

#include <mdbtools.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <random>
#include <set>

namespace tolvik {
namespace {

const QString kCli = QStringLiteral(TOLVIK_BINARY_DIR "/src/cli/tolvik-cli");
const QString kTestData = QStringLiteral(TOLVIK_TESTDATA_DIR);
// Far above what any of these files needs undamaged; a run that loops meets it.
constexpr int kTimeBoundMs = 30000;

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What one tolvik-cli command did: its output (standard output, or the CSV file of a run).
struct Outcome {
    bool ended = false;
    bool crashed = false;
    int exitCode = -1;
    QByteArray output;
    QString standardError;
};

Outcome runCli(const QStringList& arguments, const QString& csv = {}) {
    QProcess process;
    process.start(kCli, arguments);
    Outcome outcome;
    outcome.ended = process.waitForFinished(kTimeBoundMs);
    if (!outcome.ended) {
        process.kill();
        process.waitForFinished();
    }
    outcome.crashed = process.exitStatus() != QProcess::NormalExit;
    outcome.exitCode = process.exitCode();
    outcome.output = csv.isEmpty() ? process.readAllStandardOutput() : readAll(csv);
    outcome.standardError = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// Where one table lives in its file: the pages its usage map marks, the page that holds the
// map, and the pages where its long values start.
struct TableLayout {
    uint32_t mapPage = 0;
    std::vector<uint32_t> rowPages;
    std::vector<uint32_t> longValuePages;
    QStringList columns;
};

std::optional<TableLayout> layoutOf(const QString& path, const QByteArray& bytes, const QString& table, int pageSize) {
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb) return std::nullopt;
    std::optional<TableLayout> layout;
    mdb_read_catalog(mdb, MDB_TABLE);
    for (guint i = 0; i < mdb->num_catalog && !layout; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (QString::fromUtf8(entry->object_name) != table) continue;
        MdbTableDef* definition = mdb_read_table(entry);
        if (!definition) break;
        mdb_read_columns(definition);
        layout.emplace();
        for (guint c = 0; c < definition->num_cols; ++c)
            layout->columns.append(QString::fromUtf8(static_cast<MdbColumn*>(g_ptr_array_index(definition->columns, c))->name));
        tolvik::mdb::PageFile pages;
        pages.adopt(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC), bytes.size(), pageSize);
        layout->rowPages = tolvik::mdb::usageMapPages(pages, definition->usage_map, int(definition->map_sz)).value_or(std::vector<uint32_t>{});
        const auto* tdef = reinterpret_cast<const unsigned char*>(bytes.constData()) + qsizetype(entry->table_pg) * pageSize;
        layout->mapPage = qFromLittleEndian<uint32_t>(tdef + (pageSize == 2048 ? 35 : 55)) >> 8;
        // A Memo or OLE value that is not inline refers to the row where its bytes start.
        std::set<uint32_t> longValuePages;
        mdb_rewind_table(definition);
        while (mdb_fetch_row(definition)) {
            for (guint c = 0; c < definition->num_cols; ++c) {
                const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(definition->columns, c));
                if ((column->col_type != MDB_MEMO && column->col_type != MDB_OLE) || column->cur_value_len < 12) continue;
                const unsigned char* reference = mdb->pg_buf + column->cur_value_start;
                if (!(qFromLittleEndian<uint32_t>(reference) & 0x80000000))
                    longValuePages.insert(qFromLittleEndian<uint32_t>(reference + 4) >> 8);
            }
        }
        layout->longValuePages.assign(longValuePages.begin(), longValuePages.end());
        mdb_free_tabledef(definition);
    }
    mdb_close(mdb);
    return layout;
}

enum class Target { RowPage, LongValuePage, UsageMap };
enum class Action { Zero, Truncate, Scramble };

struct DamageKind {
    const char* name;
    Target target;
    Action action;
    // A scrambled page may only change the values it holds, which no reader can tell (the file
    // keeps no checksums): such a read may end well with other values.
    bool alwaysDetected;
};

const DamageKind kKinds[] = {
    {"zeroed row page", Target::RowPage, Action::Zero, true},
    {"file cut at a row page", Target::RowPage, Action::Truncate, true},
    {"scrambled row page", Target::RowPage, Action::Scramble, false},
    {"zeroed long-value page", Target::LongValuePage, Action::Zero, true},
    {"file cut at a long-value page", Target::LongValuePage, Action::Truncate, true},
    {"scrambled long-value page", Target::LongValuePage, Action::Scramble, false},
    {"zeroed usage map", Target::UsageMap, Action::Zero, true},
    {"scrambled usage map", Target::UsageMap, Action::Scramble, false},
};

std::optional<uint32_t> targetPage(const TableLayout& layout, Target target) {
    switch (target) {
    case Target::RowPage: return layout.rowPages.empty() ? std::nullopt : std::optional(layout.rowPages[layout.rowPages.size() / 2]);
    case Target::LongValuePage: return layout.longValuePages.empty() ? std::nullopt : std::optional(layout.longValuePages[layout.longValuePages.size() / 2]);
    case Target::UsageMap: return layout.mapPage;
    }
    return std::nullopt;
}

QByteArray damaged(QByteArray bytes, uint32_t page, int pageSize, Action action) {
    const qsizetype start = qsizetype(page) * pageSize;
    switch (action) {
    case Action::Zero: bytes.replace(start, pageSize, QByteArray(pageSize, '\0')); break;
    case Action::Truncate: bytes.truncate(start); break;
    case Action::Scramble: {
        // A few bytes changed past the page's type, so the page still looks like what it was.
        std::mt19937 random(page);
        std::uniform_int_distribution<int> offset(1, pageSize - 1), bits(1, 255);
        for (int i = 0; i < 24; ++i) {
            const qsizetype at = start + offset(random);
            bytes[at] = char(bytes[at] ^ bits(random));
        }
        break;
    }
    }
    return bytes;
}

struct Source {
    const char* name;
    QString path;
    QString table;
    int pageSize;
    bool hasLongValues;
};

class DamagedDatabase : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // 受注: memos inline, on one long-value page and on chains of them.
    QString memoDatabase() {
        mkmdb::Database db;
        auto& orders = db.addTable("受注", {{"番号", mkmdb::dbLong}, {"得意先", mkmdb::dbText, 50}, {"備考", mkmdb::dbMemo}});
        for (int i = 0; i < 400; ++i)
            orders.addRow({i, "得意先" + std::to_string(i % 17), std::string(size_t(i % 7 == 0 ? 9000 : i * 13), char('a' + i % 26))});
        const QString path = dir.filePath(QStringLiteral("memo.mdb"));
        EXPECT_TRUE(db.write(path.toStdString()).ok());
        return path;
    }

    std::vector<Source> sources() {
        std::vector<Source> all{{"mkmdb memos", memoDatabase(), QStringLiteral("受注"), 4096, true}};
        const Source real[] = {{"nwind.mdb", kTestData + QStringLiteral("/nwind.mdb"), QStringLiteral("Employees"), 2048, true},
                               {"testV2000.mdb", kTestData + QStringLiteral("/testV2000.mdb"), QStringLiteral("Table1"), 4096, false}};
        for (const Source& source : real) {
            if (QFile::exists(source.path)) all.push_back(source);
            else std::cout << "skipped " << source.name << ": the shared test data folder is absent\n";
        }
        return all;
    }

    // Both ways a user reads the table: a statement and an export run of every column.
    std::pair<Outcome, Outcome> readBothWays(const QString& database, const Source& source, const QStringList& columns) {
        const Outcome sql = runCli({QStringLiteral("sql"), database, QStringLiteral("SELECT * FROM [%1]").arg(source.table)});
        app::AppState state;
        state.DbName = database;
        state.CsvFile = dir.filePath(QStringLiteral("out-%1.csv").arg(++runs));
        state.Query.TableName = source.table;
        for (const QString& column : columns) state.Query.Items.append({column});
        state.HeaderOn = 1;
        const QString conditions = dir.filePath(QStringLiteral("read.tkd"));
        EXPECT_TRUE(condfile::writeConditionFile(conditions, state).ok());
        const Outcome run = runCli({QStringLiteral("run"), conditions}, state.CsvFile);
        return {sql, run};
    }

    QTemporaryDir dir;
    int runs = 0;
};

void expectSoundEnd(const Outcome& damaged, const Outcome& intact, const DamageKind& kind, int pageSize) {
    ASSERT_TRUE(damaged.ended) << "did not end within the time bound";
    ASSERT_FALSE(damaged.crashed) << damaged.standardError.toStdString();
    if (damaged.exitCode == 0 && !kind.alwaysDetected) {
        // Values read from a changed page may each be other text, never a run that goes on.
        EXPECT_LE(damaged.output.size(), intact.output.size() + 4 * pageSize);
        return;
    }
    EXPECT_LE(damaged.output.size(), intact.output.size());
    EXPECT_EQ(damaged.exitCode, 1);
    // The damage message (3343), which names the file.
    EXPECT_TRUE(damaged.standardError.contains(QStringLiteral("データベースの形式 '")))
        << damaged.standardError.toStdString();
}

TEST_F(DamagedDatabase, EveryKindOfDamageEndsWithTheRowsOrA3343) {
    for (const Source& source : sources()) {
        const QByteArray bytes = readAll(source.path);
        ASSERT_FALSE(bytes.isEmpty()) << source.name;
        const std::optional<TableLayout> layout = layoutOf(source.path, bytes, source.table, source.pageSize);
        ASSERT_TRUE(layout) << source.name;
        ASSERT_FALSE(layout->rowPages.empty()) << source.name;
        if (source.hasLongValues) {
            ASSERT_FALSE(layout->longValuePages.empty()) << source.name;
        }

        const auto [sql, run] = readBothWays(source.path, source, layout->columns);
        ASSERT_EQ(sql.exitCode, 0) << source.name << ": " << sql.standardError.toStdString();
        ASSERT_EQ(run.exitCode, 0) << source.name << ": " << run.standardError.toStdString();

        for (const DamageKind& kind : kKinds) {
            const std::optional<uint32_t> page = targetPage(*layout, kind.target);
            if (!page) continue;
            SCOPED_TRACE(std::string(source.name) + ", " + kind.name + " (page " + std::to_string(*page) + ")");
            const QString copy = dir.filePath(QStringLiteral("damaged.mdb"));
            ASSERT_TRUE(writeAll(copy, damaged(bytes, *page, source.pageSize, kind.action)));
            const auto [damagedSql, damagedRun] = readBothWays(copy, source, layout->columns);
            {
                SCOPED_TRACE("sql");
                expectSoundEnd(damagedSql, sql, kind, source.pageSize);
            }
            {
                SCOPED_TRACE("run");
                expectSoundEnd(damagedRun, run, kind, source.pageSize);
            }
        }
    }
}

}  // namespace
}  // namespace tolvik

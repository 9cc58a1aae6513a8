// Text under the Japanese sort order: tolvik-cli sql against sqlite3 -csv printing the same rows
// from its own file (binary collation), on a 1,000,000-row table of Japanese names whose
// readings are written in katakana, hiragana and half-width katakana:
//   order by   ORDER BY two text columns (goal: processor time <= 1.0 x sqlite3's);
//   group by   GROUP BY a text column with a count (goal <= 0.6 x);
//   like       a Like on a text column (goal <= 1.0 x).
// The database is written once under the build's bench-data folder with the Japanese sort order,
// the SQLite copy beside it from the same rows (neither timed). Wall time and processor time
// (user and system) are printed side by side: on a busy machine the processor time is the
// figure to compare. sqlite3 compares by bytes, so its groups and order are not Japanese ones:
// it is the cost of the same work without the collation that is compared.
//
//   build/tests/bench/collation_bench [ROWS]
#include "measured_run.h"

#include "mkmdb.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using tolvik::bench::Measured;
using tolvik::bench::measure;

struct Name {
    const char* kanji;
    const char* katakana;
    const char* halfWidth;
};

const Name kSurnames[] = {
    {"佐藤", "サトウ", "ｻﾄｳ"},       {"鈴木", "スズキ", "ｽｽﾞｷ"},     {"高橋", "タカハシ", "ﾀｶﾊｼ"},   {"田中", "タナカ", "ﾀﾅｶ"},
    {"伊藤", "イトウ", "ｲﾄｳ"},       {"渡辺", "ワタナベ", "ﾜﾀﾅﾍﾞ"},  {"山本", "ヤマモト", "ﾔﾏﾓﾄ"},   {"中村", "ナカムラ", "ﾅｶﾑﾗ"},
    {"小林", "コバヤシ", "ｺﾊﾞﾔｼ"},  {"加藤", "カトウ", "ｶﾄｳ"},       {"吉田", "ヨシダ", "ﾖｼﾀﾞ"},     {"山田", "ヤマダ", "ﾔﾏﾀﾞ"},
    {"佐々木", "ササキ", "ｻｻｷ"},     {"山口", "ヤマグチ", "ﾔﾏｸﾞﾁ"},  {"松本", "マツモト", "ﾏﾂﾓﾄ"},   {"井上", "イノウエ", "ｲﾉｳｴ"},
    {"木村", "キムラ", "ｷﾑﾗ"},       {"林", "ハヤシ", "ﾊﾔｼ"},         {"斎藤", "サイトウ", "ｻｲﾄｳ"},   {"清水", "シミズ", "ｼﾐｽﾞ"},
};
const Name kGivenNames[] = {
    {"太郎", "タロウ", "ﾀﾛｳ"}, {"花子", "ハナコ", "ﾊﾅｺ"}, {"一郎", "イチロウ", "ｲﾁﾛｳ"}, {"美咲", "ミサキ", "ﾐｻｷ"},
    {"健太", "ケンタ", "ｹﾝﾀ"}, {"由美", "ユミ", "ﾕﾐ"},     {"翔", "ショウ", "ｼｮｳ"},     {"陽子", "ヨウコ", "ﾖｳｺ"},
    {"大輔", "ダイスケ", "ﾀﾞｲｽｹ"}, {"恵", "メグミ", "ﾒｸﾞﾐ"},
};

// Katakana as hiragana: the two blocks run in parallel.
std::string hiragana(const char* katakana) {
    std::u32string text = QString::fromUtf8(katakana).toStdU32String();
    for (char32_t& c : text)
        if (c >= U'ァ' && c <= U'ヶ') c -= 0x60;
    return QString::fromStdU32String(text).toStdString();
}

struct BenchRow {
    int64_t number;
    std::string name;     // kanji, with a branch number
    std::string reading;  // in one of three scripts
    std::string region;
};

BenchRow benchRow(uint64_t i) {
    uint64_t x = i * 6364136223846793005ULL + 1442695040888963407ULL;
    x ^= x >> 31;
    const Name& surname = kSurnames[x % std::size(kSurnames)];
    const Name& given = kGivenNames[(x >> 8) % std::size(kGivenNames)];
    BenchRow r;
    r.number = int64_t(i + 1);
    r.name = std::string(surname.kanji) + given.kanji + std::to_string((x >> 16) % 50);
    switch ((x >> 24) % 3) {
    case 0: r.reading = std::string(surname.katakana) + " " + given.katakana; break;
    case 1: r.reading = hiragana(surname.katakana) + " " + hiragana(given.katakana); break;
    default: r.reading = std::string(surname.halfWidth) + " " + given.halfWidth; break;
    }
    static const char* const regions[] = {"北海道", "東北", "関東", "中部", "近畿", "中国", "四国", "九州"};
    r.region = regions[(x >> 32) % 8];
    return r;
}

bool writeDatabase(const QString& path, uint64_t rows) {
    mkmdb::Database db;
    db.setSortOrder(mkmdb::kJapaneseSortOrder);
    db.addTable("顧客", {{"番号", mkmdb::dbLong}, {"氏名", mkmdb::dbText, 20}, {"フリガナ", mkmdb::dbText, 30}, {"地域", mkmdb::dbText, 10}})
        .generateRows(rows, [](uint64_t i, mkmdb::Row& row) {
            BenchRow r = benchRow(i);
            row = {r.number, std::move(r.name), std::move(r.reading), std::move(r.region)};
        });
    const auto written = db.write(path.toStdString());
    if (!written) std::fprintf(stderr, "mkmdb: %s\n", written.error().message.toUtf8().constData());
    return written.ok();
}

bool writeSqliteCopy(const std::string& path, uint64_t rows) {
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    sqlite3_exec(db, "CREATE TABLE 顧客(番号 INTEGER, 氏名 TEXT, フリガナ TEXT, 地域 TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO 顧客 VALUES (?,?,?,?)", -1, &insert, nullptr);
    bool ok = true;
    for (uint64_t i = 0; ok && i < rows; ++i) {
        const BenchRow r = benchRow(i);
        sqlite3_bind_int64(insert, 1, r.number);
        sqlite3_bind_text(insert, 2, r.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, r.reading.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, r.region.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

qint64 lineCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    qint64 lines = 0;
    while (!file.atEnd()) lines += file.read(1 << 20).count('\n');
    return lines;
}

bool report(const char* what, const Measured& ours, const Measured& peer, const QString& oursFile, const QString& peerFile,
            double goal) {
    std::printf("%-9s tolvik %6.2f s (cpu %5.2f, exit %d)   sqlite3 -csv %6.2f s (cpu %5.2f)\n", what, ours.seconds,
                ours.cpuSeconds, ours.exitCode, peer.seconds, peer.cpuSeconds);
    const double ratio = peer.cpuSeconds > 0 ? ours.cpuSeconds / peer.cpuSeconds : 0;
    std::printf("          lines: tolvik %lld, sqlite3 %lld   cpu ratio %.2f (goal <= %.2f: %s)\n",
                static_cast<long long>(lineCount(oursFile)), static_cast<long long>(lineCount(peerFile)), ratio, goal,
                ratio <= goal ? "met" : "MISSED");
    return ours.exitCode == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const uint64_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const QString folder = QStringLiteral(TOLVIK_BINARY_DIR "/bench-data");
    QDir().mkpath(folder);
    const QString database = folder + QStringLiteral("/japanese_%1.mdb").arg(rows);
    const std::string copy = (folder + QStringLiteral("/japanese_%1.sqlite").arg(rows)).toStdString();
    if (!QFileInfo::exists(database)) {
        std::printf("writing %llu rows to %s\n", static_cast<unsigned long long>(rows), database.toUtf8().constData());
        if (!writeDatabase(database, rows)) return 1;
    }
    if (!QFileInfo::exists(QString::fromStdString(copy))) {
        std::printf("writing the SQLite copy %s\n", copy.c_str());
        if (!writeSqliteCopy(copy, rows)) return 1;
    }

    const std::string cli = TOLVIK_BINARY_DIR "/src/cli/tolvik-cli";
    const std::string db = database.toStdString();
    const QString ours = folder + QStringLiteral("/japanese_tolvik.csv");
    const QString peer = folder + QStringLiteral("/japanese_sqlite.csv");
    const auto run = [&](const char* statement) { return measure({cli, "sql", db, statement}, ours.toStdString()); };
    const auto sqlite = [&](const char* statement) { return measure({"sqlite3", "-csv", copy, statement}, peer.toStdString()); };
    std::printf("rows: %llu, Japanese sort order\n", static_cast<unsigned long long>(rows));

    bool ok = report("order by", run("SELECT 番号, 氏名, フリガナ FROM 顧客 ORDER BY フリガナ, 氏名"),
                     sqlite("SELECT 番号, 氏名, フリガナ FROM 顧客 ORDER BY フリガナ, 氏名"), ours, peer, 1.0);
    ok = report("group by", run("SELECT フリガナ, Count(*) FROM 顧客 GROUP BY フリガナ"),
                sqlite("SELECT フリガナ, Count(*) FROM 顧客 GROUP BY フリガナ"), ours, peer, 0.6) && ok;
    ok = report("like", run("SELECT 番号, 氏名, フリガナ FROM 顧客 WHERE フリガナ Like 'ｻﾄｳ*'"),
                sqlite("SELECT 番号, 氏名, フリガナ FROM 顧客 WHERE フリガナ LIKE 'ｻﾄｳ%'"), ours, peer, 1.0) && ok;
    return ok ? 0 : 1;
}

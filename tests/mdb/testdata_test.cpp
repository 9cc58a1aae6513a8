// Every table of every real database in the shared test data must read as mdb-export reads it:
// the same field names, the same rows in the same order, the same nulls and values.
#include "mdb/database.h"
#include "mdb/table_reader.h"

#include <mdbtools.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

using namespace tolvik;
using namespace tolvik::mdb;

namespace {

// Directory of the shared databases, set at build time; a missing file skips its test rather than
// failing it.
const QString kTestData = QStringLiteral(TOLVIK_TESTDATA_DIR);
// Control characters serve as separators so that commas, quotes and newlines inside values split
// neither fields nor rows.
constexpr char kFieldSeparator = '\x1f';
constexpr char kRowSeparator = '\x1e';
// Passed to mdb-export as its text for Null.
const QString kNull = QStringLiteral("\x02");

struct Export {
    QStringList header;
    QList<QStringList> rows;
};

// Runs mdb-export on one table with UTF-8 output, the separators and null marker above, binary as
// hex and both date formats as year-month-day time, and splits its output into a header and rows
// of cells.
Export runMdbExport(const QString& file, const QString& table) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("mdb-export"),
                  {QStringLiteral("-Q"), QStringLiteral("-d"), QString(QChar(kFieldSeparator)),
                   QStringLiteral("-R"), QString(QChar(kRowSeparator)), QStringLiteral("-0"), kNull,
                   QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-D"),
                   QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-T"),
                   QStringLiteral("%Y-%m-%d %H:%M:%S"), file, table});
    // Waits up to two minutes; whatever was printed by then is parsed.
    process.waitForFinished(120000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    Export result;
    QStringList lines = out.split(QChar(kRowSeparator));
    // A row separator after the last row leaves an empty piece, dropped so it is not read as a
    // row.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // No output gives an empty header, which the header comparison then reports.
    if (lines.isEmpty()) return result;
    result.header = lines.takeFirst().split(QChar(kFieldSeparator));
    for (const QString& line : lines) result.rows.append(line.split(QChar(kFieldSeparator)));
    return result;
}

// Counts days from 1899-12-30 with the time as a fraction, added for days on or after it and
// subtracted before it: 1899-12-29 12:00 is day -1 and fraction 0.5, so -1.5.
double exportedDays(const QString& text) {
    const QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const qint64 day = QDate(1899, 12, 30).daysTo(at.date());
    const double fraction = at.time().msecsSinceStartOfDay() / 86400000.0;
    return day >= 0 ? day + fraction : day - fraction;
}

// As mdb-export writes an amount: always four decimals.
QString exportedCurrencyText(Currency amount) {
    // Division truncates toward zero, so the sign of an amount above -1 is lost from whole and put
    // back by hand: -5000 gives whole 0, part 5000, text -0.5000, while -12345678 gives
    // -1234.5678.
    const qint64 whole = amount.scaled / 10000;
    const qint64 part = std::llabs(amount.scaled % 10000);
    const QString sign = amount.scaled < 0 && whole == 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(whole) + QLatin1Char('.') + QStringLiteral("%1").arg(part, 4, 10, QLatin1Char('0'));
}

// mdb-export's text ends at the first zero character and byte, as C strings do.
QString upToNul(const QString& text) { return text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0))); }

// The byte form, used for fixed binary values.
QByteArray upToNul(const QByteArray& bytes) { return bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')); }

// mdb-export prints its null marker for empty text and bytes too.
bool emptyOrNull(const Value& value, TypeCode type) {
    // Text is cut at its first zero character before the emptiness test; fixed binary is cut at
    // its first zero byte, while long binary counts as empty only with no bytes at all.
    if (isNull(value)) return true;
    if (const auto* text = std::get_if<QString>(&value)) return upToNul(*text).isEmpty();
    if (const auto* bytes = std::get_if<QByteArray>(&value))
        return type == dbBinary ? upToNul(*bytes).isEmpty() : bytes->isEmpty();
    return false;
}

// mdb-export prints this for a date it cannot convert (before 1900 or after 9999).
const QString kUnconvertedDate = QStringLiteral("1900-01-00 00:00:00");

// Types libmdb has no text form for; mdb-export prints them as Null.
bool unknownToMdbExport(TypeCode type) { return type > dbMemo && type != MDB_REPID && type != MDB_NUMERIC && type != MDB_COMPLEX; }

// Compares one value with mdb-export's text for it; answers a description of the difference.
QString difference(const Value& value, TypeCode type, const QString& exported) {
    // Types mdb-export prints as Null are not compared at all.
    if (unknownToMdbExport(type)) return QString();
    // mdb-export's null marker matches Null or an empty value; any other value is a difference.
    if (exported == kNull)
        return emptyOrNull(value, type) ? QString() : QStringLiteral("expected Null");
    if (isNull(value)) return QStringLiteral("unexpected Null");
    auto same = [&](const QString& mine) {
        return mine == exported ? QString() : QStringLiteral("got '%1'").arg(mine);
    };
    switch (type) {
    case dbBoolean: return same(std::get<bool>(value) ? QStringLiteral("1") : QStringLiteral("0"));
    case dbByte: return same(QString::number(std::get<uint8_t>(value)));
    case dbInteger: return same(QString::number(std::get<int16_t>(value)));
    case dbLong: return same(QString::number(std::get<int32_t>(value)));
    case dbCurrency: return same(exportedCurrencyText(std::get<Currency>(value)));
    case dbSingle:
    case dbDouble: {
        const double mine = type == dbSingle ? std::get<float>(value) : std::get<double>(value);
        const double theirs = exported.toDouble();
        // The tolerance grows with the exported magnitude: against 1000 a single may be off by
        // 0.001 and a double by 1e-6; below 1 the bounds are 1e-6 and 1e-9.
        const double tolerance = (type == dbSingle ? 1e-6 : 1e-9) * std::max(1.0, std::fabs(theirs));
        return std::fabs(mine - theirs) <= tolerance ? QString() : QStringLiteral("got %1").arg(mine, 0, 'g', 17);
    }
    case dbDate: {
        const double mine = std::get<DateTime>(value).days;
        // Any value matches the text mdb-export prints for a date it cannot convert.
        if (exported == kUnconvertedDate) return QString();
        // Dates agree within one second, 1/86400 of a day, as the exported text holds whole
        // seconds.
        return std::fabs(mine - exportedDays(exported)) <= 1.0 / 86400 ? QString()
                                                                         : QStringLiteral("got %1").arg(mine, 0, 'g', 17);
    }
    case dbText:
    case dbMemo: return same(upToNul(std::get<QString>(value)));
    // Fixed binary compares as uppercase hex up to its first zero byte; long binary compares
    // whole.
    case dbBinary: return same(QString::fromLatin1(upToNul(std::get<QByteArray>(value)).toHex().toUpper()));
    case dbLongBinary: return same(QString::fromLatin1(std::get<QByteArray>(value).toHex().toUpper()));
    default: break;
    }
    // Types past dbMemo that mdb-export does print land here: text compared ignoring case, doubles
    // within a relative 1e-9, 32-bit integers exactly, anything else reported as not compared.
    if (const auto* text = std::get_if<QString>(&value)) return text->compare(exported, Qt::CaseInsensitive) == 0 ? QString() : same(*text);
    if (const auto* number = std::get_if<double>(&value))
        return std::fabs(*number - exported.toDouble()) <= 1e-9 * std::max(1.0, std::fabs(*number)) ? QString() : same(QString::number(*number));
    if (const auto* number = std::get_if<int32_t>(&value)) return same(QString::number(*number));
    return QStringLiteral("type %1 not compared").arg(type);
}

class RealDatabase : public ::testing::TestWithParam<const char*> {};

TEST_P(RealDatabase, EveryTableReadsAsMdbExportReadsIt) {
    const QString path = kTestData + QLatin1Char('/') + QLatin1String(GetParam());
    if (!QFile::exists(path)) GTEST_SKIP() << "shared test data not present: " << path.toStdString();
    const auto database = Database::open(path);
    ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
    for (const QString& table : (*database)->tableNames()) {
        SCOPED_TRACE(table.toStdString());
        const Export expected = runMdbExport(path, table);
        auto reader = (*database)->openTable(table);
        ASSERT_TRUE(reader.ok()) << reader.error().message.toStdString();
        TableReader& rows = **reader;
        QStringList names;
        for (const FieldDef& field : rows.fields()) names.append(field.name);
        // Field names must match the exported header in order.
        ASSERT_EQ(names, expected.header);

        qsizetype at = 0;
        for (;;) {
            const auto more = rows.next();
            ASSERT_TRUE(more.ok()) << more.error().message.toStdString();
            if (!*more) break;
            // A row beyond mdb-export's count fails at once instead of indexing past its list.
            ASSERT_LT(at, expected.rows.size()) << "more rows than mdb-export gives";
            const QStringList& cells = expected.rows[at];
            // Each exported row must have one cell per column.
            ASSERT_EQ(cells.size(), rows.columnCount()) << "row " << at;
            for (int column = 0; column < rows.columnCount(); ++column) {
                const QString diff = difference(rows.value(column), rows.fields()[column].type, cells[column]);
                // Values are compared one by one, both sides cut to 200 characters in the message
                // so long memos stay readable.
                EXPECT_TRUE(diff.isEmpty()) << "row " << at << " field " << names[column].toStdString() << ": "
                                            << diff.left(200).toStdString() << ", mdb-export '"
                                            << cells[column].left(200).toStdString() << "'";
            }
            ++at;
        }
        // Fewer rows than mdb-export gives fails here.
        EXPECT_EQ(at, expected.rows.size());
    }
}

INSTANTIATE_TEST_SUITE_P(SharedTestData, RealDatabase,
                         ::testing::Values("nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb",
                                           "testV1997.mdb", "testV2000.mdb", "queryTestV2000.mdb",
                                           "emptyJet4.mdb"),
                         [](const auto& info) {
                             // Tests are named by the file name before its first dot: nwind.mdb
                             // runs as nwind.
                             return QString::fromLatin1(info.param).section(QLatin1Char('.'), 0, 0).toStdString();
                         });

}  // namespace

// Random conditions over a table of 255 columns of every kind the table filters, each run as a
// WHERE, where the table applies what it can before SQLite sees a row, and inside IIf, where
// SQLite checks every row itself: the rows, or the error, must be the same. The seed is fixed,
// so a failure names a condition that fails again.

#include "engine_fixture.h"

#include "mkmdb.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tolvik::engine::testing {
namespace {

constexpr int kColumns = 255;
constexpr int kRows = 24;
constexpr int kConditions = 400;

// The kinds of column, in turn: column i is of kind i % 8.
enum Kind { Long, Text, Money, Double, Date, Integer, Byte, Memo, kKinds };

Kind kindOf(int column) { return Kind(column % kKinds); }

bool isTextKind(Kind kind) { return kind == Text || kind == Memo; }

// Values of each kind, chosen to meet conditions often and to raise errors where an expression
// reads them otherwise: text that is no number, or one beyond a Double; zero, for a division;
// amounts at Currency's ends.
mkmdb::Value valueFor(Kind kind, int row, int column) {
    using mkmdb::null;
    const int pick = (row * 7 + column * 3) % 9;
    if (pick == 8) return null;
    switch (kind) {
    case Long: return std::vector<int64_t>{0, 1, -1, 5, 100, 2147483647, -2147483647 - 1, 42}[size_t(pick)];
    case Text:
    case Memo:
        return std::vector<const char*>{"12", "abc", "1e400", "", "Apple", "ｱｲｳ", "  7 ", "x*y"}[size_t(pick)];
    case Money:
        return std::vector<mkmdb::Currency>{mkmdb::currency(0),
                                            mkmdb::currency(1, 5000),
                                            mkmdb::currency(-3),
                                            mkmdb::Currency{std::numeric_limits<int64_t>::max()},
                                            mkmdb::Currency{std::numeric_limits<int64_t>::min()},
                                            mkmdb::currency(100),
                                            mkmdb::currency(0, 1),
                                            mkmdb::currency(42)}[size_t(pick)];
    case Double: return std::vector<double>{0.0, 0.5, -1.5, 1e300, -1e-300, 5.0, 100.25, 42.0}[size_t(pick)];
    case Date:
        return std::vector<mkmdb::DateTime>{mkmdb::dateTime(2024, 3, 1),      mkmdb::dateTime(1899, 12, 30),
                                            mkmdb::dateTime(100, 1, 1),       mkmdb::dateTime(9999, 12, 31, 23, 59, 59),
                                            mkmdb::dateTime(2024, 3, 1, 12),  mkmdb::dateTime(1900, 1, 1),
                                            mkmdb::dateTime(2000, 2, 29),     mkmdb::dateTime(1899, 12, 29, 6)}[size_t(pick)];
    case Integer: return std::vector<int64_t>{0, 1, -1, 5, 100, 32767, -32768, 42}[size_t(pick)];
    case Byte: return std::vector<int64_t>{0, 1, 255, 5, 100, 2, 3, 42}[size_t(pick)];
    case kKinds: break;
    }
    return null;
}

mkmdb::TypeCode typeOf(Kind kind) {
    switch (kind) {
    case Long: return mkmdb::dbLong;
    case Text: return mkmdb::dbText;
    case Money: return mkmdb::dbCurrency;
    case Double: return mkmdb::dbDouble;
    case Date: return mkmdb::dbDate;
    case Integer: return mkmdb::dbInteger;
    case Byte: return mkmdb::dbByte;
    case Memo:
    case kKinds: break;
    }
    return mkmdb::dbMemo;
}

// Conditions made of comparisons and Likes the table can apply, and of expressions it cannot,
// some of which raise errors on some rows, joined by And, Or and Not.
class ConditionMaker {
public:
    explicit ConditionMaker(unsigned seed) : random_(seed) {}

    QString condition(int depth = 0) {
        const int choice = pick(depth < 2 ? 10 : 6);
        if (choice < 6) return atom();
        if (choice < 8) return QStringLiteral("(%1 And %2)").arg(condition(depth + 1), condition(depth + 1));
        if (choice < 9) return QStringLiteral("(%1 Or %2)").arg(condition(depth + 1), condition(depth + 1));
        return QStringLiteral("Not (%1)").arg(condition(depth + 1));
    }

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    QString any(std::initializer_list<const char*> texts) {
        return QString::fromUtf8(texts.begin()[pick(int(texts.size()))]);
    }

    // Mostly the columns past the 127th, where a column number no longer fits a signed byte.
    int column() { return pick(4) == 0 ? pick(128) : 128 + pick(kColumns - 128); }
    int columnOf(Kind kind) {
        int c = column();
        while (kindOf(c) != kind) c = (c + 1) % kColumns;
        return c;
    }
    static QString name(int column) { return QStringLiteral("c%1").arg(column); }

    QString comparison() { return any({"=", "<>", "<", "<=", ">", ">="}); }

    QString number() {
        return any({"0", "1", "-1", "5", "2.5", "42", "100.25", "1E+300",
                             "2147483647", "922337203685477.5807", "922337203685477.5808",
                             "-922337203685477.5809", "Null", "#2024/03/01#", "#0100/01/01#"});
    }

    QString atom() {
        const int c = column();
        const Kind kind = kindOf(c);
        switch (pick(8)) {
        case 0:
        case 1:
            // What the table applies itself.
            if (isTextKind(kind))
                return QStringLiteral("%1 Like '%2'").arg(name(c), any({"a*", "*b*", "?", "1*",
                                                                                 "[a-c]*", "*", "x[*]y"}));
            return QStringLiteral("%1 %2 %3").arg(name(c), comparison(), number());
        case 2:
            if (isTextKind(kind)) return QStringLiteral("%1 %2 '%3'").arg(name(c), comparison(), any({"abc", "12", ""}));
            return QStringLiteral("%1 Between %2 And %3").arg(name(c), number(), number());
        case 3:
            // Text read as a number: a type mismatch or an overflow on some rows.
            return QStringLiteral("%1 + 0 %2 %3").arg(name(columnOf(pick(2) ? Text : Memo)), comparison(), number());
        case 4: {
            // A division by a column that holds zero on some rows.
            const int divisor = isTextKind(kind) ? columnOf(Long) : c;
            return QStringLiteral("100 / %1 %2 %3").arg(name(divisor), comparison(), number());
        }
        case 5:
            // Amounts beyond Currency's ends.
            return QStringLiteral("%1%2 %3 %4").arg(name(columnOf(Money)), any({"", " + 0", " * 2"}),
                                                    comparison(), number());
        case 6: return QStringLiteral("%1 Is %2Null").arg(name(c), pick(2) ? QString() : QStringLiteral("Not "));
        default:
            // Two columns together, which the table never applies.
            return QStringLiteral("%1 %2 %3").arg(name(columnOf(kind)), comparison(), name(columnOf(kind)));
        }
    }

    std::mt19937 random_;
};

TEST(TableConditionsDifferential, RandomConditionsGiveWhatSqlitesOwnCheckGives) {
    QTemporaryDir dir;
    std::vector<mkmdb::Column> columns;
    for (int c = 0; c < kColumns; ++c)
        columns.push_back({"c" + std::to_string(c), typeOf(kindOf(c)), isTextKind(kindOf(c)) ? 20 : 0});
    mkmdb::Database description;
    auto& table = description.addTable("混在", columns);
    for (int r = 0; r < kRows; ++r) {
        mkmdb::Row row;
        for (int c = 0; c < kColumns; ++c) row.push_back(c == 0 ? mkmdb::Value(r) : valueFor(kindOf(c), r, c));
        table.addRow(row);
    }
    const QString path = dir.filePath(QStringLiteral("mixed.mdb"));
    ASSERT_TRUE(description.write(path.toStdString()).ok());
    auto database = mdb::Database::open(path);
    ASSERT_TRUE(database.ok()) << database.error().message.toStdString();

    ConditionMaker maker(20261214);
    int errors = 0;
    for (int i = 0; i < kConditions; ++i) {
        const QString condition = maker.condition();
        const QString select = QStringLiteral("SELECT c0 FROM 混在 WHERE ");
        const QString filtered = run(**database, select + condition);
        const QString checked = run(**database, select + QStringLiteral("IIf(%1, True, False)").arg(condition));
        EXPECT_EQ(filtered, checked) << condition.toStdString();
        if (checked.startsWith(QLatin1String("error"))) ++errors;
    }
    // The conditions reach errors often enough for the comparison to cover them.
    EXPECT_GT(errors, kConditions / 20);
}

}  // namespace
}  // namespace tolvik::engine::testing

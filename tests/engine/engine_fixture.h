#pragma once

#include "engine/results/recordset.h"
#include "mdb/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tolvik::engine::testing {

// A small database written by mkmdb once for all engine tests:
//   受注 (番号 Long, 得意先 Text, 金額 Currency, 受注日 Date, 数量 Integer, 済 Yes/No,
//         備考 Memo, 率 Double, 区分 Byte)
//   [Order Lines] (受注番号 Long, 品名 Text, 単価 Currency)
//   得意先 (名前 Text, 地域 Text)
class EngineFixture {
public:
    static EngineFixture& instance();
    const mdb::Database& database() const { return **database_; }
    const QString& path() const { return path_; }

private:
    EngineFixture();
    QTemporaryDir dir_;
    QString path_;
    Result<std::shared_ptr<mdb::Database>> database_;
};

// Currency at the type's limits and beyond a double's precision, written once:
//   金庫 (番号 Long, V Currency, W Currency)
//   1: V = W = 922337203685477.5807 (the largest amount)
//   2: V = -922337203685477.5808 (the smallest), W = 0
//   3: V = W = 1000000000000.0001
//   4: V = 99999999999999.9999, W = 100000000000000
//   5: V = 1000000000000.0001, W = Null
//   6: V = Null, W = 1
class CurrencyFixture {
public:
    static CurrencyFixture& instance();
    const mdb::Database& database() const { return **database_; }

private:
    CurrencyFixture();
    QTemporaryDir dir_;
    Result<std::shared_ptr<mdb::Database>> database_;
};

// Decimal and Large Number columns with every digit the types hold, written once:
//   精密 (番号 Long, F Decimal(28, 28), W Decimal(28, 0), S Decimal(10, 2), B Large Number,
//         C Currency)
//   1: F = -0.0784734499180612994241100748, W = 9999999999999999999999999999, S = 1.5,
//      B = 9007199254740993 (2^53 + 1), C = 1.5
//   2: F = 0.0000000000000000000000000001, W = -9999999999999999999999999999, S = 1.5,
//      B = -9223372036854775808, C = 2
//   3: F = 0.0000000000000000000000000002, W = 1, S = -1, B = 9007199254740992, C = -1
//   4: F = Null, W = 4, S = Null, B = 42, C = Null
//   5: F = 0.5, W = 9999999999999999999999999998, S = 100000.25, B = Null, C = 100000.25
class ExactFixture {
public:
    static ExactFixture& instance();
    const mdb::Database& database() const { return **database_; }
    const QString& path() const { return path_; }

private:
    ExactFixture();
    QTemporaryDir dir_;
    QString path_;
    Result<std::shared_ptr<mdb::Database>> database_;
};

// Runs a statement with Date() fixed at 2024/03/10 12:00 and renders every row:
// values joined by "|", rows by "\n"; Null as "Null"; dates as yyyy/MM/dd [H:mm:ss];
// numbers in the general form. An error renders as "error <number>".
QString run(const mdb::Database& database, const QString& sql);
// The same, failing the test with the message when the statement fails.
Result<std::unique_ptr<Recordset>> open(const mdb::Database& database, const QString& sql);
QString render(const mdb::Value& value);

}  // namespace tolvik::engine::testing

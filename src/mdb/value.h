#pragma once

// Field values as the program carries them (Value) and the engine's field type codes.

#include "common/currency.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

namespace tolvik::mdb {

// Field type codes as the database engine numbers them. Codes of newer types (15 replication
// id, 16 decimal, 18 attachment or complex, ...) are passed on as the file gives them.
using TypeCode = int;
inline constexpr TypeCode dbBoolean = 1;
inline constexpr TypeCode dbByte = 2;
inline constexpr TypeCode dbInteger = 3;
inline constexpr TypeCode dbLong = 4;
inline constexpr TypeCode dbCurrency = 5;
inline constexpr TypeCode dbSingle = 6;
inline constexpr TypeCode dbDouble = 7;
inline constexpr TypeCode dbDate = 8;
inline constexpr TypeCode dbBinary = 9;
inline constexpr TypeCode dbText = 10;
inline constexpr TypeCode dbLongBinary = 11;
inline constexpr TypeCode dbMemo = 12;

using tolvik::Currency;

// Date/time: days since 1899-12-30, the fraction being the time of day, as the engine stores it.
struct DateTime {
    double days = 0;
    friend bool operator==(DateTime, DateTime) = default;
};

// One field value. monostate is Null. Text and Memo are both QString (the column's type code
// tells them apart); OLE objects and binary values are bytes.
using Value = std::variant<std::monostate, bool, uint8_t, int16_t, int32_t, Currency, float, double,
                           DateTime, QString, QByteArray>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace tolvik::mdb

#pragma once

// Field values as the program carries them (Value) and the engine's field type codes.

#include "common/currency.h"
#include "common/decimal.h"
#include "common/extended_date_time.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

namespace tolvik::mdb {

// Field type codes as the database engine numbers them. The file numbers some types otherwise
// (its Decimal is 16, which here is a Large Number): the reader gives every column the engine's
// code. Codes of types the engine has no number for are passed on as the file gives them.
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
inline constexpr TypeCode dbGUID = 15;
inline constexpr TypeCode dbBigInt = 16;             // Large Number, a 64-bit integer
inline constexpr TypeCode dbDecimal = 20;
inline constexpr TypeCode dbDateTimeExtended = 26;   // Date/Time Extended, 100 ns from year 1

// The type of the classic twelve whose place a newer type takes wherever the program tells
// types apart by their codes (labels, quoting in the CSV, condition checks): a Large Number is
// a whole number as a Long is, a Decimal a number as a Double is, a Date/Time Extended a date.
// Every other code is its own.
constexpr TypeCode nearestClassicType(TypeCode type) {
    switch (type) {
    case dbBigInt: return dbLong;
    case dbDecimal: return dbDouble;
    case dbDateTimeExtended: return dbDate;
    default: return type;
    }
}

using tolvik::Currency;
using tolvik::Decimal;
using tolvik::ExtendedDateTime;

// Date/time: days since 1899-12-30, the fraction being the time of day, as the engine stores it.
struct DateTime {
    double days = 0;
    friend bool operator==(DateTime, DateTime) = default;
};

// One field value. monostate is Null. Text and Memo are both QString (the column's type code
// tells them apart); OLE objects and binary values are bytes; a Large Number is int64_t.
using Value = std::variant<std::monostate, bool, uint8_t, int16_t, int32_t, Currency, float, double,
                           DateTime, QString, QByteArray, int64_t, Decimal, ExtendedDateTime>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace tolvik::mdb

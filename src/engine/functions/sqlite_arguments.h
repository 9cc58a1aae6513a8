#pragma once

// Reading the arguments of the engine's SQLite functions and giving their results and errors.

#include <sqlite3.h>

#include "common/currency.h"
#include "common/error_catalog.h"
#include "engine/values/convert.h"

#include <QString>

#include <cmath>
#include <optional>

namespace tolvik::engine {

inline bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

inline QString text(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

inline double number(sqlite3_value* v) { return sqlite3_value_double(v); }

// A Currency amount as the emitter writes it: a whole number of ten-thousandths.
inline Currency amount(sqlite3_value* v) { return Currency{sqlite3_value_int64(v)}; }

inline void fail(sqlite3_context* ctx, int number, const QString& message) {
    const QByteArray m = QStringLiteral("jet:%1:%2").arg(number).arg(message).toUtf8();
    sqlite3_result_error(ctx, m.constData(), int(m.size()));
}

inline void fail(sqlite3_context* ctx, const Error& e) { fail(ctx, e.number, e.message); }

inline void typeMismatch(sqlite3_context* ctx, const QString& what) {
    fail(ctx, tolvik::typeMismatch(what));
}

inline void giveCurrency(sqlite3_context* ctx, std::optional<Currency> amount) {
    if (!amount) return fail(ctx, overflow());
    sqlite3_result_int64(ctx, amount->scaled);
}

inline void giveText(sqlite3_context* ctx, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A double result; an infinity or NaN is the engine's overflow, never a value.
inline void giveFinite(sqlite3_context* ctx, double d) {
    if (!std::isfinite(d)) return fail(ctx, overflow());
    sqlite3_result_double(ctx, d);
}

inline void giveNumber(sqlite3_context* ctx, double d) {
    if (!std::isfinite(d)) return fail(ctx, overflow());
    if (d == std::trunc(d) && std::fabs(d) < 9e15) sqlite3_result_int64(ctx, sqlite3_int64(d));
    else sqlite3_result_double(ctx, d);
}

// A computed result, or the engine's error that took its place.
inline void giveResult(sqlite3_context* ctx, const Result<double>& r) {
    if (!r) return fail(ctx, r.error());
    sqlite3_result_double(ctx, *r);
}
inline void giveResult(sqlite3_context* ctx, const Result<QString>& r) {
    if (!r) return fail(ctx, r.error());
    giveText(ctx, *r);
}

// A value that arithmetic reads: numbers as they are, text converted as the engine does.
inline std::optional<double> numeric(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return number(v);
    case SQLITE_TEXT: return textToNumber(text(v));
    default: return std::nullopt;
    }
}

// Every function below gives Null for a Null argument unless it says otherwise.
template <void (*F)(sqlite3_context*, int, sqlite3_value**)>
inline void nullIn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    F(ctx, argc, argv);
}

}  // namespace tolvik::engine

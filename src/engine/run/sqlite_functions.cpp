// The engine's operators, aggregates and text order as SQLite functions, and the registration
// of its built-in functions.

#include "sqlite_functions.h"

#include "common/day_count.h"
#include "common/decimal.h"
#include "common/extended_date_time.h"
#include "common/error_catalog.h"
#include "common/number_text.h"
#include "engine/bind/emitter.h"
#include "engine/functions/jet_functions.h"
#include "engine/functions/sqlite_arguments.h"
#include "engine/run/number_total.h"
#include "engine/values/convert.h"
#include "engine/values/dates.h"
#include "engine/values/decimal_key.h"
#include "engine/values/like.h"
#include "engine/values/sqlite_value.h"
#include "engine/values/text_order.h"

#include <QString>

#include <cmath>
#include <cstring>
#include <limits>

namespace tolvik::engine {

namespace {

// ---- conversions and operators

void jetNum(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto d = numeric(argv[0]);
    if (!d) return typeMismatch(ctx, QStringLiteral("'%1' は数値ではありません").arg(text(argv[0]).left(100)));
    giveNumber(ctx, *d);
}

// A Decimal as the emitter carries it: its key (see decimal_key.h).
std::optional<Decimal> keyed(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_BLOB) return std::nullopt;
    const int n = sqlite3_value_bytes(v);
    return decimalFromKey(std::string_view(static_cast<const char*>(sqlite3_value_blob(v)), size_t(n)));
}

void giveDecimal(sqlite3_context* ctx, std::optional<Decimal> number) {
    if (!number) return fail(ctx, overflow());
    unsigned char key[kDecimalKeyMax];
    sqlite3_result_blob(ctx, key, writeDecimalKey(key, *number), SQLITE_TRANSIENT);
}

QString valueText(sqlite3_value* v, mdb::TypeCode type) {
    switch (type) {
    case mdb::dbBoolean: return sqlite3_value_int64(v) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case mdb::dbDate: return dayCountText(number(v));
    case mdb::dbCurrency: return currencyText(amount(v));
    case mdb::dbDecimal:
        if (const auto d = keyed(v)) return decimalText(*d);
        break;
    case mdb::dbDateTimeExtended:
        if (sqlite3_value_type(v) == SQLITE_INTEGER) return extendedDateTimeText(ExtendedDateTime{sqlite3_value_int64(v)});
        break;
    case mdb::dbSingle:
    case mdb::dbDouble: return numberText(number(v), significantDigits(type));
    default: break;
    }
    if (sqlite3_value_type(v) == SQLITE_INTEGER) return QString::number(sqlite3_value_int64(v));
    if (sqlite3_value_type(v) == SQLITE_FLOAT) return numberText(number(v));
    return text(v);
}

void jetText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    giveText(ctx, valueText(argv[0], mdb::TypeCode(sqlite3_value_int(argv[1]))));
}

// Any value as a Decimal: the second argument is the value's type code, which tells
// ten-thousandths of Currency from whole numbers and a Single's digits from a Double's.
void jetDec(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto type = mdb::TypeCode(sqlite3_value_int(argv[1]));
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_BLOB:
        if (keyed(argv[0])) return sqlite3_result_value(ctx, argv[0]);
        return typeMismatch(ctx, QStringLiteral("バイナリ値は数値ではありません"));
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(argv[0]);
        return giveDecimal(ctx, type == mdb::dbCurrency ? decimalFromCurrency(Currency{i}) : decimalFromInteger(i));
    }
    case SQLITE_FLOAT: return giveDecimal(ctx, decimalFromDouble(number(argv[0]), significantDigits(type)));
    default: {
        const QString t = text(argv[0]);
        if (const auto exact = exactDecimal(t.trimmed())) return giveDecimal(ctx, exact);
        const auto d = numeric(argv[0]);
        if (!d) return typeMismatch(ctx, QStringLiteral("'%1' は数値ではありません").arg(t.left(100)));
        giveDecimal(ctx, decimalFromDouble(*d, kDoubleDigits));
    }
    }
}

void jetDecNum(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto d = keyed(argv[0]);
    if (!d) return sqlite3_result_value(ctx, argv[0]);
    sqlite3_result_double(ctx, toDouble(*d));
}

// A day count as a Date/Time Extended's ticks, and back.
void jetMoment(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto moment = extendedFromDayCount(number(argv[0]));
    if (!moment) return fail(ctx, overflow());
    sqlite3_result_int64(ctx, moment->ticks);
}

void jetMomentDays(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_double(ctx, dayCountOf(ExtendedDateTime{sqlite3_value_int64(argv[0])}));
}

void jetCat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QByteArray out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) continue;
        any = true;
        out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
    }
    if (!any) return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// The text order a function compares text under: the connection's, registered with it.
const TextOrder& textOrder(sqlite3_context* ctx) { return *static_cast<const TextOrder*>(sqlite3_user_data(ctx)); }

void jetLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const TextOrder& order = textOrder(ctx);
    // The compiled pattern is kept with the statement for as long as the pattern stays the same.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
    if (!pattern) {
        pattern = new LikePattern(text(argv[1]), order);
        sqlite3_set_auxdata(ctx, 1, pattern, [](void* p) { delete static_cast<LikePattern*>(p); });
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
        if (!pattern) {
            sqlite3_result_int(ctx, LikePattern(text(argv[1]), order).matches(text(argv[0])) ? 1 : 0);
            return;
        }
    }
    thread_local std::u32string characters;
    order.likeCharacters(sqlite3_value_text(argv[0]), size_t(sqlite3_value_bytes(argv[0])), characters);
    sqlite3_result_int(ctx, pattern->matches(characters) ? 1 : 0);
}

// What a text sorts by: its key under the text order, made once per row so that the sort
// compares bytes. Other values sort as they are (numbers before any key, as before any text).
void jetSortKey(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
    thread_local std::string key;
    key.clear();
    textOrder(ctx).appendKey(sqlite3_value_text(argv[0]), size_t(sqlite3_value_bytes(argv[0])), key);
    sqlite3_result_blob(ctx, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

void divisionByZero(sqlite3_context* ctx) { fail(ctx, tolvik::divisionByZero()); }

// + - * over a floating or date result. SQLite's own operators would let an overflow through
// as an infinity (and an infinity less itself as Null); the engine reports it.
double plus(double a, double b) { return a + b; }
double minus(double a, double b) { return a - b; }
double times(double a, double b) { return a * b; }

template <double (*Op)(double, double)>
void floating(sqlite3_context* ctx, int, sqlite3_value** argv) {
    giveFinite(ctx, Op(number(argv[0]), number(argv[1])));
}

// A date moved beyond the type's years overflows as the conversion to a date does.
template <double (*Op)(double, double)>
void dated(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double days = Op(number(argv[0]), number(argv[1]));
    if (!isDateInRange(days)) return fail(ctx, overflow());
    sqlite3_result_double(ctx, days);
}

void jetDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double b = number(argv[1]);
    if (b == 0) return divisionByZero(ctx);
    giveFinite(ctx, number(argv[0]) / b);
}

// \ and Mod work on Longs: each operand is rounded to one, and one beyond the type overflows.
bool longOperands(sqlite3_context* ctx, sqlite3_value** argv, int64_t& a, int64_t& b) {
    const auto left = roundToInt32(number(argv[0])), right = roundToInt32(number(argv[1]));
    if (!left || !right) {
        fail(ctx, overflow());
        return false;
    }
    if (*right == 0) {
        divisionByZero(ctx);
        return false;
    }
    a = *left;
    b = *right;
    return true;
}

void jetIdiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int64_t a, b;
    if (!longOperands(ctx, argv, a, b)) return;
    // The lowest Long divided by -1 is the one quotient beyond the type.
    if (a / b > std::numeric_limits<int32_t>::max()) return fail(ctx, overflow());
    sqlite3_result_int64(ctx, a / b);
}

void jetMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int64_t a, b;
    if (longOperands(ctx, argv, a, b)) sqlite3_result_int64(ctx, a % b);
}

void jetPow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double r = std::pow(number(argv[0]), number(argv[1]));
    if (std::isnan(r)) return fail(ctx, invalidProcedureCall(QStringLiteral("べき乗")));
    giveFinite(ctx, r);
}

// ---- Currency arithmetic

void jetCurAdd(sqlite3_context* ctx, int, sqlite3_value** argv) { giveCurrency(ctx, currencySum(amount(argv[0]), amount(argv[1]))); }
void jetCurSub(sqlite3_context* ctx, int, sqlite3_value** argv) {
    giveCurrency(ctx, currencyDifference(amount(argv[0]), amount(argv[1])));
}
void jetCurDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const sqlite3_int64 count = sqlite3_value_int64(argv[1]);
    if (count == 0) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, currencyQuotient(amount(argv[0]), count).scaled);
}
void jetCurMul(sqlite3_context* ctx, int, sqlite3_value** argv) {
    giveCurrency(ctx, currencyProduct(amount(argv[0]), amount(argv[1])));
}

// ---- aggregates

// SQLite's aggregate memory is only 8-byte aligned, too little for the 128-bit total: it is
// copied out and back in rather than used in place.
void currencySumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    void* memory = sqlite3_aggregate_context(ctx, sizeof(CurrencyTotal));
    if (!memory || isNull(argv[0])) return;
    CurrencyTotal sum;
    std::memcpy(&sum, memory, sizeof sum);
    sum.add(amount(argv[0]));
    std::memcpy(memory, &sum, sizeof sum);
}
void currencySumFinal(sqlite3_context* ctx) {
    const void* memory = sqlite3_aggregate_context(ctx, 0);
    CurrencyTotal sum;
    if (memory) std::memcpy(&sum, memory, sizeof sum);
    if (sum.empty()) return sqlite3_result_null(ctx);
    giveCurrency(ctx, sum.total());
}

// The same for Decimal's exact total.
void decimalSumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    void* memory = sqlite3_aggregate_context(ctx, sizeof(DecimalTotal));
    if (!memory || isNull(argv[0])) return;
    const auto number = keyed(argv[0]);
    if (!number) return typeMismatch(ctx, QStringLiteral("Decimal"));
    DecimalTotal sum;
    std::memcpy(&sum, memory, sizeof sum);
    sum.add(*number);
    std::memcpy(memory, &sum, sizeof sum);
}
template <std::optional<Decimal> (DecimalTotal::*Figure)() const>
void decimalTotalFinal(sqlite3_context* ctx) {
    const void* memory = sqlite3_aggregate_context(ctx, 0);
    DecimalTotal sum;
    if (memory) std::memcpy(&sum, memory, sizeof sum);
    if (sum.empty()) return sqlite3_result_null(ctx);
    giveDecimal(ctx, (sum.*Figure)());
}

struct Kept {
    sqlite3_value* value;
    bool seen;
};
template <bool Last>
void keepStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (!k || (k->seen && !Last)) return;
    if (k->value) sqlite3_value_free(k->value);
    k->value = sqlite3_value_dup(argv[0]);
    k->seen = true;
}
// Max and Min keep the first of equal values. (SQLite's own max() and min() would also make
// a group's other columns come from the row they pick, so that a text key equal but for case
// would be shown as spelt in that row rather than in the group's first.) The second argument
// says whether text compares in the engine's order.
template <bool Max>
void extremeStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (!k || isNull(argv[0])) return;
    if (k->value) {
        const bool collated = sqlite3_value_int(argv[1]) != 0;
        if (!replacesExtreme(CellView::of(k->value), CellView::of(argv[0]), Max, collated ? &textOrder(ctx) : nullptr))
            return;
        sqlite3_value_free(k->value);
    }
    k->value = sqlite3_value_dup(argv[0]);
}
void keepFinal(sqlite3_context* ctx) {
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, 0));
    if (!k || !k->value) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, k->value);
    sqlite3_value_free(k->value);
    k->value = nullptr;
}

void totalStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* total = static_cast<NumberTotal*>(sqlite3_aggregate_context(ctx, sizeof(NumberTotal)));
    if (total) total->add(argv[0]);
}
void giveTotal(sqlite3_context* ctx, const std::optional<CellView>& total) {
    if (!total) return fail(ctx, overflow());
    if (total->type == SQLITE_INTEGER) return sqlite3_result_int64(ctx, total->integer);
    sqlite3_result_double(ctx, total->real);
}
template <std::optional<CellView> (NumberTotal::*Figure)() const>
void totalFinal(sqlite3_context* ctx) {
    const auto* total = static_cast<NumberTotal*>(sqlite3_aggregate_context(ctx, 0));
    if (!total || total->empty()) return sqlite3_result_null(ctx);
    giveTotal(ctx, (total->*Figure)());
}

struct Moments {
    // Welford's running mean and sum of squared deviations: stable for large counts.
    double n, mean, m2;
};
void momentsStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* m = static_cast<Moments*>(sqlite3_aggregate_context(ctx, sizeof(Moments)));
    if (!m || isNull(argv[0])) return;
    const double x = number(argv[0]);
    m->n += 1;
    const double delta = x - m->mean;
    m->mean += delta / m->n;
    m->m2 += delta * (x - m->mean);
}
template <bool Sample, bool Root>
void momentsFinal(sqlite3_context* ctx) {
    auto* m = static_cast<Moments*>(sqlite3_aggregate_context(ctx, 0));
    const double n = m ? m->n : 0;
    if (n < (Sample ? 2 : 1)) return sqlite3_result_null(ctx);
    const double variance = m->m2 / (Sample ? n - 1 : n);
    // Values whose spread lies beyond a double leave an infinity or NaN in the moments.
    giveFinite(ctx, Root ? std::sqrt(variance) : variance);
}

int collate(void* order, int an, const void* a, int bn, const void* b) {
    return static_cast<const TextOrder*>(order)->compare(static_cast<const unsigned char*>(a), size_t(an),
                                                          static_cast<const unsigned char*>(b), size_t(bn));
}

struct Scalar {
    const char* name;
    int args;  // -1: any number
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

}  // namespace

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) { nullIn<jetLike>(ctx, argc, argv); }

void registerFunctions(sqlite3* db, const TextOrder* order) {
    // Every function is given the text order, for those that compare text.
    void* data = const_cast<TextOrder*>(order);
    sqlite3_create_collation(db, kCollation, SQLITE_UTF8, data, collate);
    const Scalar operators[] = {
        {"jet_num", 1, nullIn<jetNum>},
        {"jet_text", 2, nullIn<jetText>},
        {"jet_cat", -1, jetCat},
        {"jet_like", 2, likeFunction},
        {"jet_sort_key", 1, jetSortKey},
        {"jet_div", 2, nullIn<jetDiv>},
        {"jet_idiv", 2, nullIn<jetIdiv>},
        {"jet_mod", 2, nullIn<jetMod>},
        {"jet_add", 2, nullIn<floating<plus>>},
        {"jet_sub", 2, nullIn<floating<minus>>},
        {"jet_mul", 2, nullIn<floating<times>>},
        {"jet_date_add", 2, nullIn<dated<plus>>},
        {"jet_date_sub", 2, nullIn<dated<minus>>},
        {"jet_pow", 2, nullIn<jetPow>},
        {"jet_cur_add", 2, nullIn<jetCurAdd>},
        {"jet_cur_sub", 2, nullIn<jetCurSub>},
        {"jet_cur_mul", 2, nullIn<jetCurMul>},
        {"jet_cur_div", 2, nullIn<jetCurDiv>},
        {"jet_dec", 2, nullIn<jetDec>},
        {"jet_dec_num", 1, nullIn<jetDecNum>},
        {"jet_moment", 1, nullIn<jetMoment>},
        {"jet_moment_days", 1, nullIn<jetMomentDays>},
    };
    const int scalarFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (const Scalar& s : operators)
        sqlite3_create_function_v2(db, s.name, s.args, scalarFlags, data, s.fn, nullptr, nullptr, nullptr);
    for (const JetFunction& f : jetFunctions()) {
        if (!f.implementation) continue;
        const int args = f.minArgs == f.maxArgs ? f.minArgs : -1;
        sqlite3_create_function_v2(db, sqliteName(f).toLatin1().constData(), args, scalarFlags, data, f.implementation,
                                   nullptr, nullptr, nullptr);
    }
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "jet_sum", 1, flags, data, nullptr, totalStep, totalFinal<&NumberTotal::sum>, nullptr);
    sqlite3_create_function_v2(db, "jet_sum_date", 1, flags, data, nullptr, totalStep, totalFinal<&NumberTotal::dateSum>,
                               nullptr);
    sqlite3_create_function_v2(db, "jet_avg", 1, flags, data, nullptr, totalStep, totalFinal<&NumberTotal::average>,
                               nullptr);
    sqlite3_create_function_v2(db, "jet_sum_currency", 1, flags, data, nullptr, currencySumStep, currencySumFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_sum_decimal", 1, flags, data, nullptr, decimalSumStep,
                               decimalTotalFinal<&DecimalTotal::total>, nullptr);
    sqlite3_create_function_v2(db, "jet_avg_decimal", 1, flags, data, nullptr, decimalSumStep,
                               decimalTotalFinal<&DecimalTotal::mean>, nullptr);
    sqlite3_create_function_v2(db, "jet_first", 1, flags, data, nullptr, keepStep<false>, keepFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, flags, data, nullptr, keepStep<true>, keepFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_max", 2, flags, data, nullptr, extremeStep<true>, keepFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_min", 2, flags, data, nullptr, extremeStep<false>, keepFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_stdev", 1, flags, data, nullptr, momentsStep, momentsFinal<true, true>, nullptr);
    sqlite3_create_function_v2(db, "jet_stdevp", 1, flags, data, nullptr, momentsStep, momentsFinal<false, true>, nullptr);
    sqlite3_create_function_v2(db, "jet_var", 1, flags, data, nullptr, momentsStep, momentsFinal<true, false>, nullptr);
    sqlite3_create_function_v2(db, "jet_varp", 1, flags, data, nullptr, momentsStep, momentsFinal<false, false>, nullptr);
}

Error errorFromSqlite(const char* message) {
    const QString m = QString::fromUtf8(message ? message : "");
    if (m.startsWith(QLatin1String("jet:"))) {
        const qsizetype colon = m.indexOf(u':', 4);
        bool ok = false;
        const int number = m.mid(4, colon - 4).toInt(&ok);
        if (ok && colon > 0) return Error{number, m.mid(colon + 1)};
    }
    return queryFailed(m);
}

}  // namespace tolvik::engine

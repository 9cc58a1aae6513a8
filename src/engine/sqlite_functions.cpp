// The engine's functions, aggregates and text order as SQLite functions.

#include "sqlite_functions.h"

#include "common/error_catalog.h"
#include "engine/convert.h"
#include "engine/date_functions.h"
#include "engine/dates.h"
#include "engine/format_function.h"
#include "engine/like.h"
#include "engine/sqlite_value.h"
#include "engine/text_fold.h"

#include <QString>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace tolvik::db::sqlite {

using namespace tolvik::db::jet;

namespace {

// ---- reading arguments and giving results

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Reads the value's UTF-8 form together with its byte length, so a number or other non-text value
// comes through as the text SQLite renders for it.
QString text(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// SQLite's own conversion: text that does not start with a number reads as 0.0, so callers that
// must reject such text use numeric() instead.
double number(sqlite3_value* v) { return sqlite3_value_double(v); }

// A Currency amount as the emitter writes it: a whole number of ten-thousandths.
Currency amount(sqlite3_value* v) { return Currency{sqlite3_value_int64(v)}; }

// Errors cross SQLite as text of the form jet:<number>:<message>, e.g. jet:11:..., which
// errorFromSqlite at the end of this file splits back into an Error.
void fail(sqlite3_context* ctx, int number, const QString& message) {
    const QByteArray m = QStringLiteral("jet:%1:%2").arg(number).arg(message).toUtf8();
    sqlite3_result_error(ctx, m.constData(), int(m.size()));
}

void fail(sqlite3_context* ctx, const Error& e) { fail(ctx, e.number, e.message); }

void typeMismatch(sqlite3_context* ctx, const QString& what) {
    fail(ctx, db::typeMismatch(what));
}

void giveCurrency(sqlite3_context* ctx, std::optional<Currency> amount) {
    // An empty optional from the currency arithmetic means the amount left its range, and it
    // becomes error 6.
    if (!amount) return fail(ctx, overflow());
    sqlite3_result_int64(ctx, amount->scaled);
}

void giveText(sqlite3_context* ctx, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed on
    // return.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void giveNumber(sqlite3_context* ctx, double d) {
    // NaN and infinities become overflow. Whole values below 9e15 in magnitude come back as
    // integers, so 6.0 gives 6 while 2.5 and 1e16 stay doubles. Below that bound every whole
    // double converts to int64 exactly.
    if (!std::isfinite(d)) return fail(ctx, overflow());
    if (d == std::trunc(d) && std::fabs(d) < 9e15) sqlite3_result_int64(ctx, sqlite3_int64(d));
    else sqlite3_result_double(ctx, d);
}

// A value that arithmetic reads: numbers as they are, text converted as the engine does.
std::optional<double> numeric(sqlite3_value* v) {
    // Null and blob values give nullopt, which jetNum reports as a type mismatch.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return number(v);
    case SQLITE_TEXT: return textToNumber(text(v));
    default: return std::nullopt;
    }
}

// Every function below gives Null for a Null argument unless it says otherwise.
template <void (*F)(sqlite3_context*, int, sqlite3_value**)>
void nullIn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The test runs before F, so the wrapped functions read every argument without checking for
    // Null. Functions registered without this wrapper handle Null themselves.
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    F(ctx, argc, argv);
}

// ---- conversions and operators

void jetNum(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Text such as 'abc' fails here instead of reading as 0 the way number() would; the message
    // quotes at most 100 characters of it.
    const auto d = numeric(argv[0]);
    if (!d) return typeMismatch(ctx, QStringLiteral("'%1' は数値ではありません").arg(text(argv[0]).left(100)));
    giveNumber(ctx, *d);
}

std::optional<double> asDate(sqlite3_value* v) {
    // Only text is parsed as a date; any other value is read through number() as a date serial.
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QString s = text(v);
        if (auto d = parseDateText(s)) return d;
        return std::nullopt;
    }
    return number(v);
}

void jetCdate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto d = asDate(argv[0]);
    if (!d) return typeMismatch(ctx, QStringLiteral("'%1' は日付ではありません").arg(text(argv[0]).left(100)));
    // The result is always a double, even for an integer argument, so it reads as a date serial.
    sqlite3_result_double(ctx, *d);
}

QString valueText(sqlite3_value* v, TypeCode type) {
    // A Boolean is any nonzero integer and prints as True or False. Types not listed print
    // integers in decimal, floats as Double text and anything else as its own text.
    switch (type) {
    case dbBoolean: return sqlite3_value_int64(v) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case dbDate: return dateToText(number(v));
    case dbCurrency: return currencyText(amount(v));
    case dbSingle:
    case dbDouble: return numberToText(number(v), type);
    default:
        if (sqlite3_value_type(v) == SQLITE_INTEGER) return QString::number(sqlite3_value_int64(v));
        if (sqlite3_value_type(v) == SQLITE_FLOAT) return numberToText(number(v), dbDouble);
        return text(v);
    }
}

void jetText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The second argument carries the TypeCode the value has in the statement, since the SQLite
    // value alone cannot say whether a number is a Boolean, a date or a Currency amount.
    giveText(ctx, valueText(argv[0], TypeCode(sqlite3_value_int(argv[1]))));
}

void jetCat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The UTF-8 text of each non-Null argument is appended as SQLite renders it, and Null parts
    // are skipped. The result is Null only when every part is Null, so jet_cat('a', NULL, 'b')
    // gives 'ab'.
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

void jetLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The compiled pattern is kept with the statement for as long as the pattern stays the same.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
    // Auxdata slot 1 is tied to argument 1, so SQLite drops it when the pattern changes, and the
    // pattern is compiled again on the next row.
    if (!pattern) {
        pattern = new LikePattern(text(argv[1]));
        // SQLite takes ownership, and the lambda deletes the pattern when it is dropped. SQLite
        // may run that destructor at once, so the pointer is fetched again rather than reused.
        sqlite3_set_auxdata(ctx, 1, pattern, [](void* p) { delete static_cast<LikePattern*>(p); });
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
        // When nothing was kept, a pattern is compiled just for this call and matched against the
        // argument as a QString.
        if (!pattern) {
            sqlite3_result_int(ctx, LikePattern(text(argv[1])).matches(text(argv[0])) ? 1 : 0);
            return;
        }
    }
    // One buffer per thread holds the folded subject, so a scan does not allocate a new one for
    // each row; foldUtf8 writes it from the raw UTF-8 bytes.
    thread_local std::u32string folded;
    foldUtf8(sqlite3_value_text(argv[0]), size_t(sqlite3_value_bytes(argv[0])), folded);
    sqlite3_result_int(ctx, pattern->matches(folded) ? 1 : 0);
}

void divisionByZero(sqlite3_context* ctx) { fail(ctx, db::divisionByZero()); }

void jetDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double b = number(argv[1]);
    // A zero divisor gives error 11 instead of the Null that SQLite's own division gives. The
    // quotient is always a double, so 6 / 3 gives 2.0.
    if (b == 0) return divisionByZero(ctx);
    sqlite3_result_double(ctx, number(argv[0]) / b);
}

bool wholeOperands(sqlite3_context* ctx, sqlite3_value** argv, double& a, double& b) {
    a = roundHalfEven(number(argv[0]));
    b = roundHalfEven(number(argv[1]));
    if (b == 0) {
        divisionByZero(ctx);
        return false;
    }
    return true;
}

void jetIdiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double a, b;
    if (wholeOperands(ctx, argv, a, b)) giveNumber(ctx, std::trunc(a / b));
}

void jetMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double a, b;
    // fmod keeps the dividend's sign, so -7 Mod 2 gives -1.
    if (wholeOperands(ctx, argv, a, b)) giveNumber(ctx, std::fmod(a, b));
}

void jetPow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double r = std::pow(number(argv[0]), number(argv[1]));
    // A NaN result, as from a negative base with a fractional exponent, is an invalid procedure
    // call; an infinite result is overflow.
    if (std::isnan(r)) return fail(ctx, invalidProcedureCall(QStringLiteral("べき乗")));
    if (!std::isfinite(r)) return fail(ctx, overflow());
    sqlite3_result_double(ctx, r);
}

// ---- conversion functions

void rangeChecked(sqlite3_context* ctx, double d, double lo, double hi, bool whole) {
    // Whole-number targets are rounded half to even before the range test. CByte(255.4) is 255,
    // but CByte(255.5) rounds to 256 and overflows, and CInt(2.5) is 2.
    if (whole) d = roundHalfEven(d);
    if (d < lo || d > hi) return fail(ctx, overflow());
    if (whole) sqlite3_result_int64(ctx, sqlite3_int64(d));
    else sqlite3_result_double(ctx, d);
}

// True is -1, as the engine's Booleans are, and any nonzero number converts to it.
void jetCbool(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, number(argv[0]) != 0 ? -1 : 0); }
void jetCbyte(sqlite3_context* ctx, int, sqlite3_value** argv) { rangeChecked(ctx, number(argv[0]), 0, 255, true); }
void jetCint(sqlite3_context* ctx, int, sqlite3_value** argv) { rangeChecked(ctx, number(argv[0]), -32768, 32767, true); }
void jetClng(sqlite3_context* ctx, int, sqlite3_value** argv) {
    rangeChecked(ctx, number(argv[0]), -2147483648.0, 2147483647.0, true);
}
void jetCsng(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Narrowing to float first rounds to Single precision. A value beyond float's range becomes
    // infinite and fails the range test as overflow.
    rangeChecked(ctx, double(float(number(argv[0]))), -3.402823e38, 3.402823e38, false);
}
void jetCdbl(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_double(ctx, number(argv[0])); }
void jetCcur(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The value is rounded half to even at four decimals, the precision of a Currency amount.
    // currencyFromDouble gives an empty result for an amount too large, which becomes overflow.
    giveCurrency(ctx, currencyFromDouble(roundHalfEven(number(argv[0]), 4)));
}
void jetCurAdd(sqlite3_context* ctx, int, sqlite3_value** argv) { giveCurrency(ctx, currencySum(amount(argv[0]), amount(argv[1]))); }
void jetCurSub(sqlite3_context* ctx, int, sqlite3_value** argv) {
    giveCurrency(ctx, currencyDifference(amount(argv[0]), amount(argv[1])));
}
void jetCurDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The divisor is a plain integer, not an amount; zero gives Null rather than a
    // division-by-zero error.
    const sqlite3_int64 count = sqlite3_value_int64(argv[1]);
    if (count == 0) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, currencyQuotient(amount(argv[0]), count).scaled);
}
void jetCurMul(sqlite3_context* ctx, int, sqlite3_value** argv) {
    giveCurrency(ctx, currencyProduct(amount(argv[0]), amount(argv[1])));
}
// Val has no error path here: whatever val() makes of the text is returned as a double.
void jetVal(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_double(ctx, val(text(argv[0]))); }
void jetStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double d = number(argv[0]);
    // Integers print in decimal and other values as Double text. A non-negative result gets a
    // leading space where a sign would go: Str(5) is ' 5' and Str(-5) is '-5'.
    const QString s = sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? QString::number(sqlite3_value_int64(argv[0]))
                                                                    : numberToText(d, dbDouble);
    giveText(ctx, d >= 0 ? u' ' + s : s);
}

// Both take a date serial: DateValue keeps its date part and TimeValue its time fraction.
void jetDatevalue(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_double(ctx, datePart(number(argv[0]))); }
void jetTimevalue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_double(ctx, timeFraction(number(argv[0])));
}

void jetFormat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Registered without nullIn: a Null value gives Null, but a Null format only means no format.
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const TypeCode type = TypeCode(sqlite3_value_int(argv[1]));
    const QString format = isNull(argv[2]) ? QString() : text(argv[2]);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const QString value = text(argv[0]);
        // Text is tried as a date under a date format, or as a number under any other non-empty
        // format. Text that fails its one test, and any text with no format, is formatted as text.
        if (!format.isEmpty() && isDateFormat(format))
            if (auto d = parseDateText(value)) return giveText(ctx, formatNumber(*d, dbDate, format));
        if (!format.isEmpty() && !isDateFormat(format))
            if (auto d = textToNumber(value)) return giveText(ctx, formatNumber(*d, dbDouble, format));
        return giveText(ctx, formatText(value, format));
    }
    // Blobs give Null; every other value is formatted as a number under the TypeCode in the second
    // argument.
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) return sqlite3_result_null(ctx);
    giveText(ctx, formatNumber(number(argv[0]), type, format));
}

// ---- text functions

int count(sqlite3_value* v) {
    // Values above INT_MAX are clamped, so a huge length such as Left(s, 1e12) takes the whole
    // text. Other values round half to even, so 2.5 gives 2.
    const double d = number(v);
    if (d > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return int(roundHalfEven(d));
}

void invalidArgument(sqlite3_context* ctx, const char* function) {
    fail(ctx, invalidProcedureCall(QLatin1String(function)));
}

void jetLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A negative count is an invalid procedure call; a count beyond the length takes the whole
    // text.
    const int n = count(argv[1]);
    if (n < 0) return invalidArgument(ctx, "Left");
    giveText(ctx, text(argv[0]).left(n));
}
void jetRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int n = count(argv[1]);
    if (n < 0) return invalidArgument(ctx, "Right");
    giveText(ctx, text(argv[0]).right(n));
}
void jetMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const int start = count(argv[1]);
    // Start is 1-based, and without a length, -1 makes QString::mid take the rest. Mid('abcdef',
    // 2, 3) is mid(1, 3) = 'bcd', and a start past the end gives empty text.
    const int n = argc > 2 ? count(argv[2]) : -1;
    if (start < 1 || (argc > 2 && n < 0)) return invalidArgument(ctx, "Mid");
    giveText(ctx, text(argv[0]).mid(start - 1, n));
}
// The length in UTF-16 code units, which is what QString counts.
void jetLen(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int64(ctx, text(argv[0]).size()); }
void jetTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QString s = text(argv[0]);
    // Only U+0020 spaces are trimmed; tabs and other whitespace stay.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    giveText(ctx, s.mid(b, e - b));
}
void jetLtrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString s = text(argv[0]);
    qsizetype b = 0;
    while (b < s.size() && s[b] == u' ') ++b;
    giveText(ctx, s.mid(b));
}
void jetRtrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString s = text(argv[0]);
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == u' ') --e;
    giveText(ctx, s.left(e));
}
void jetUcase(sqlite3_context* ctx, int, sqlite3_value** argv) { giveText(ctx, text(argv[0]).toUpper()); }
void jetLcase(sqlite3_context* ctx, int, sqlite3_value** argv) { giveText(ctx, text(argv[0]).toLower()); }

Qt::CaseSensitivity compareMode(int argc, sqlite3_value** argv, int at) {
    // Queries compare text as the database does (without regard to case) unless told 0 (binary).
    if (argc > at && !isNull(argv[at]) && sqlite3_value_int(argv[at]) == 0) return Qt::CaseSensitive;
    // Any value other than 0, including 1, and an absent or Null argument all compare without
    // regard to case.
    return Qt::CaseInsensitive;
}

void jetInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Not wrapped in nullIn, because the optional fourth argument may be Null; only the first
    // three make the result Null.
    for (int i = 0; i < 3; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    // The start comes first and is 1-based. indexOf's -1 for no match becomes 0, and InStr(1,
    // 'abcabc', 'c') finds index 2 and gives 3.
    const int start = count(argv[0]);
    if (start < 1) return invalidArgument(ctx, "InStr");
    const QString s = text(argv[1]), sought = text(argv[2]);
    // A start past the end gives 0 without searching.
    if (start > s.size()) return sqlite3_result_int(ctx, 0);
    sqlite3_result_int64(ctx, s.indexOf(sought, start - 1, compareMode(argc, argv, 3)) + 1);
}
void jetInstrrev(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const QString s = text(argv[0]), sought = text(argv[1]);
    const int start = argc > 2 && !isNull(argv[2]) ? count(argv[2]) : -1;
    // A start that is absent or Null becomes -1 and searches from the end; 0, and anything below
    // -1, is invalid.
    if (start == 0 || start < -1) return invalidArgument(ctx, "InStrRev");
    const qsizetype from = start == -1 ? -1 : start - 1;
    // A start past the end gives 0.
    if (start > s.size()) return sqlite3_result_int(ctx, 0);
    // The search point moves back by the sought length less one, so a match must end at or before
    // the start. InStrRev('abcabc', 'bc', 4) searches from index 2, finds index 1 and gives 2, not
    // 5.
    sqlite3_result_int64(ctx, s.lastIndexOf(sought, from - (from >= 0 ? sought.size() - 1 : 0), compareMode(argc, argv, 3)) + 1);
}
void jetReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    const QString s = text(argv[0]), find = text(argv[1]), with = text(argv[2]);
    // Start defaults to 1 and times to -1, which means every occurrence. A times of 0 replaces
    // nothing and returns the text from the start position.
    const int start = argc > 3 && !isNull(argv[3]) ? count(argv[3]) : 1;
    int times = argc > 4 && !isNull(argv[4]) ? count(argv[4]) : -1;
    if (start < 1) return invalidArgument(ctx, "Replace");
    // The result starts at the start position, as the engine's Replace does.
    QString rest = s.mid(start - 1);
    // An empty search text returns the text from the start position unchanged, which also keeps
    // the loop from matching the empty string at one place forever.
    if (find.isEmpty()) return giveText(ctx, rest);
    const Qt::CaseSensitivity cs = compareMode(argc, argv, 5);
    QString out;
    qsizetype at = 0;
    // Each search resumes in rest after the last match, never in the output, so inserted text is
    // not searched again. Replace('aXbXc', 'X', '-', 3) works on 'bXc' and gives 'b-c'.
    while (times != 0) {
        const qsizetype hit = rest.indexOf(find, at, cs);
        if (hit < 0) break;
        out += rest.mid(at, hit - at) + with;
        at = hit + find.size();
        // A negative times never counts down, so -1 runs until no match is left.
        if (times > 0) --times;
    }
    giveText(ctx, out + rest.mid(at));
}
void jetSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int n = count(argv[0]);
    // Counts outside 0 to 65535 are invalid.
    if (n < 0 || n > 65535) return invalidArgument(ctx, "Space");
    giveText(ctx, QString(n, u' '));
}
void jetString(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int n = count(argv[0]);
    const QString c = text(argv[1]);
    // Only the first character of the second argument is repeated, and empty text is invalid.
    if (n < 0 || n > 65535 || c.isEmpty()) return invalidArgument(ctx, "String");
    giveText(ctx, QString(n, c[0]));
}
void jetStrreverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QString s = text(argv[0]);
    std::reverse(s.begin(), s.end());
    giveText(ctx, s);
}
void jetStrcomp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const int c = text(argv[0]).compare(text(argv[1]), compareMode(argc, argv, 2));
    // The sign of QString::compare is reduced to -1, 0 or 1.
    sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}
void jetChr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int code = count(argv[0]);
    // A code from 0 to 0xFFFF becomes one UTF-16 code unit; anything else is invalid.
    if (code < 0 || code > 0xFFFF) return invalidArgument(ctx, "Chr");
    giveText(ctx, QString(QChar(char16_t(code))));
}
void jetAsc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString s = text(argv[0]);
    if (s.isEmpty()) return invalidArgument(ctx, "Asc");
    // The value of the first UTF-16 code unit; empty text is invalid.
    sqlite3_result_int(ctx, s[0].unicode());
}
void jetHex(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The value is rounded half to even to a 64-bit integer, then written in upper-case
    // hexadecimal; Oct below writes it in base 8.
    giveText(ctx, QString::number(qint64(roundHalfEven(number(argv[0]))), 16).toUpper());
}
void jetOct(sqlite3_context* ctx, int, sqlite3_value** argv) {
    giveText(ctx, QString::number(qint64(roundHalfEven(number(argv[0]))), 8));
}

// ---- numbers

// Int, Fix, Abs and Round keep an integer an integer.
template <double (*F)(double)>
void keepingKind(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // An integer argument stays an integer through F, so Abs(-3) is 3, not 3.0, and a float stays
    // a float. Int floors (Int(-2.5) is -3) and Fix truncates (Fix(-2.5) is -2).
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
        return sqlite3_result_int64(ctx, sqlite3_int64(F(double(n))));
    }
    sqlite3_result_double(ctx, F(number(argv[0])));
}
double absolute(double d) { return std::fabs(d); }
double floorOf(double d) { return std::floor(d); }
double truncOf(double d) { return std::trunc(d); }

void jetRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Decimals default to 0 and are rounded like any count; negative decimals are invalid. An
    // integer comes back unchanged, and Round(2.5) is 2 while Round(3.5) is 4.
    const int decimals = argc > 1 ? count(argv[1]) : 0;
    if (decimals < 0) return invalidArgument(ctx, "Round");
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, roundHalfEven(number(argv[0]), decimals));
}
void jetSgn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double d = number(argv[0]);
    sqlite3_result_int(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
}
void jetMath(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString f = text(argv[0]);
    const double x = number(argv[1]);
    double r;
    // The first argument names the function, and any name not tested here falls through to atan.
    if (f == u"sqr") {
        // Sqr of a negative number and Log of zero or less are invalid procedure calls. Any other
        // non-finite result, such as Exp(1000), is overflow.
        if (x < 0) return invalidArgument(ctx, "Sqr");
        r = std::sqrt(x);
    } else if (f == u"log") {
        if (x <= 0) return invalidArgument(ctx, "Log");
        r = std::log(x);
    } else if (f == u"exp") r = std::exp(x);
    else if (f == u"sin") r = std::sin(x);
    else if (f == u"cos") r = std::cos(x);
    else if (f == u"tan") r = std::tan(x);
    else r = std::atan(x);
    if (!std::isfinite(r)) return fail(ctx, overflow());
    sqlite3_result_double(ctx, r);
}

// ---- dates

template <int (*Part)(double)>
void datePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Each part reads the date serial through dateOf or timeOf and returns one field of it.
    sqlite3_result_int(ctx, Part(number(argv[0])));
}
int yearOf(double d) { return dateOf(d).year(); }
int monthOf(double d) { return dateOf(d).month(); }
int dayOf(double d) { return dateOf(d).day(); }
int hourOf(double d) { return timeOf(d).hour(); }
int minuteOf(double d) { return timeOf(d).minute(); }
int secondOf(double d) { return timeOf(d).second(); }

int firstDay(int argc, sqlite3_value** argv, int at) {
    // The first day of the week defaults to 1 when the argument is absent or Null.
    return argc > at && !isNull(argv[at]) ? sqlite3_value_int(argv[at]) : 1;
}

void jetWeekday(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_result_int(ctx, weekday(number(argv[0]), firstDay(argc, argv, 1)));
}
void badInterval(sqlite3_context* ctx, sqlite3_value* interval) {
    // The message quotes the interval text that dateAdd, dateDiff or datePartOf rejected.
    fail(ctx, invalidProcedureCall(QStringLiteral("間隔 '%1'").arg(text(interval))));
}
void jetDateadd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto d = dateAdd(text(argv[0]), number(argv[1]), number(argv[2]));
    if (!d) return badInterval(ctx, argv[0]);
    sqlite3_result_double(ctx, *d);
}
void jetDatediff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // DateDiff and DatePart skip nullIn because their trailing first-day argument may be Null,
    // which firstDay turns into 1. A Null among the leading arguments still gives Null.
    for (int i = 0; i < 3; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    const auto d = dateDiff(text(argv[0]), number(argv[1]), number(argv[2]), firstDay(argc, argv, 3));
    if (!d) return badInterval(ctx, argv[0]);
    giveNumber(ctx, *d);
}
void jetDatepart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const auto d = datePartOf(text(argv[0]), number(argv[1]), firstDay(argc, argv, 2));
    if (!d) return badInterval(ctx, argv[0]);
    giveNumber(ctx, *d);
}
void jetDateserial(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto d = dateSerial(number(argv[0]), number(argv[1]), number(argv[2]));
    // An empty result from dateSerial is an invalid procedure call.
    if (!d) return invalidArgument(ctx, "DateSerial");
    sqlite3_result_double(ctx, *d);
}
void jetTimeserial(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_double(ctx, timeSerial(number(argv[0]), number(argv[1]), number(argv[2])));
}
void jetMonthname(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int m = count(argv[0]);
    // The rounded number must lie from 1 to 12. The name is that number followed by the month
    // suffix, and any further argument is ignored.
    if (m < 1 || m > 12) return invalidArgument(ctx, "MonthName");
    giveText(ctx, QStringLiteral("%1月").arg(m));
}
void jetWeekdayname(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    static const char16_t* const kNames[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    const int w = count(argv[0]);
    if (w < 1 || w > 7) return invalidArgument(ctx, "WeekdayName");
    const bool abbreviate = argc > 1 && !isNull(argv[1]) && sqlite3_value_int(argv[1]) != 0;
    const int first = firstDay(argc, argv, 2);
    // w counts from the first day into a table indexed from 0: w 1 with first day 2 picks index 1,
    // and w 7 with first day 2 wraps to index 0. Abbreviated names are the table entry alone, and
    // full ones add the suffix.
    const QString name = QString::fromUtf16(kNames[(w - 1 + first - 1) % 7]);
    giveText(ctx, abbreviate ? name : name + QStringLiteral("曜日"));
}
void jetIsdate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Not wrapped in nullIn, so Null gives False (0) instead of Null. Only text that parses as a
    // date is True (-1); a number never is.
    const bool yes = sqlite3_value_type(argv[0]) == SQLITE_TEXT && parseDateText(text(argv[0])).has_value();
    sqlite3_result_int(ctx, yes ? -1 : 0);
}
void jetIsnumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    // Integers, floats and text that converts are True (-1); Null and blobs are False.
    const bool yes = t == SQLITE_INTEGER || t == SQLITE_FLOAT || (t == SQLITE_TEXT && textToNumber(text(argv[0])));
    sqlite3_result_int(ctx, yes ? -1 : 0);
}

// ---- aggregates

// SQLite's aggregate memory is only 8-byte aligned, too little for the 128-bit total: it is
// copied out and back in rather than used in place.
void currencySumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // SQLite zeroes this memory when it first allocates it. A Null argument adds nothing, so a
    // group of only Nulls stays empty.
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
    // An empty total gives Null, whether no row reached the step (size 0 allocates nothing, so the
    // default total is used) or every row was Null. A total out of range gives overflow.
    if (sum.empty()) return sqlite3_result_null(ctx);
    giveCurrency(ctx, sum.total());
}

// The aggregate memory starts zeroed, so value is null and seen is false until the first step.
struct Kept {
    sqlite3_value* value;
    bool seen;
};
template <bool Last>
void keepStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    // First keeps the first row's value, Null included, and ignores every later row once seen is
    // set. Last replaces the value on every row and frees the previous copy.
    if (!k || (k->seen && !Last)) return;
    if (k->value) sqlite3_value_free(k->value);
    // The argument is valid only during this call, so it is copied to last as long as the group.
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
    // Nulls never become the extreme, so a group of only Nulls gives Null.
    if (!k || isNull(argv[0])) return;
    if (k->value) {
        if (!replacesExtreme(CellView::of(k->value), CellView::of(argv[0]), Max, sqlite3_value_int(argv[1]) != 0)) return;
        sqlite3_value_free(k->value);
    }
    k->value = sqlite3_value_dup(argv[0]);
}
void keepFinal(sqlite3_context* ctx) {
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, 0));
    if (!k || !k->value) return sqlite3_result_null(ctx);
    // sqlite3_result_value copies the value, so the kept copy is freed and cleared here.
    sqlite3_result_value(ctx, k->value);
    sqlite3_value_free(k->value);
    k->value = nullptr;
}

struct Moments {
    // Welford's running mean and sum of squared deviations: stable for large counts.
    double n, mean, m2;
};
void momentsStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* m = static_cast<Moments*>(sqlite3_aggregate_context(ctx, sizeof(Moments)));
    if (!m || isNull(argv[0])) return;
    // The zeroed memory starts n, mean and m2 at 0. For 2 then 4: after 2, n is 1, mean 2 and m2
    // 0; after 4, delta is 2, mean becomes 3 and m2 gains 2 times 1, so m2 is 2.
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
    // The sample forms need two values and divide by n - 1, and the population forms need one and
    // divide by n. For 2 and 4, Var is 2, VarP is 1 and StDev is the square root of 2.
    if (n < (Sample ? 2 : 1)) return sqlite3_result_null(ctx);
    const double variance = m->m2 / (Sample ? n - 1 : n);
    sqlite3_result_double(ctx, Root ? std::sqrt(variance) : variance);
}

int collate(void*, int an, const void* a, int bn, const void* b) {
    // Compares the UTF-8 bytes of two texts through compareFolded; it is registered as the JET
    // collation below.
    return compareFolded(static_cast<const unsigned char*>(a), size_t(an), static_cast<const unsigned char*>(b), size_t(bn));
}

struct Scalar {
    const char* name;
    int args;  // -1: any number
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

}  // namespace

void registerFunctions(sqlite3* db) {
    sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr, collate);
    const Scalar scalars[] = {
        {"jet_num", 1, nullIn<jetNum>},
        {"jet_cdate", 1, nullIn<jetCdate>},
        {"jet_text", 2, nullIn<jetText>},
        {"jet_cat", -1, jetCat},
        {"jet_like", 2, nullIn<jetLike>},
        {"jet_div", 2, nullIn<jetDiv>},
        {"jet_idiv", 2, nullIn<jetIdiv>},
        {"jet_mod", 2, nullIn<jetMod>},
        {"jet_pow", 2, nullIn<jetPow>},
        {"jet_cbool", 1, nullIn<jetCbool>},
        {"jet_cbyte", 1, nullIn<jetCbyte>},
        {"jet_cint", 1, nullIn<jetCint>},
        {"jet_clng", 1, nullIn<jetClng>},
        {"jet_csng", 1, nullIn<jetCsng>},
        {"jet_cdbl", 1, nullIn<jetCdbl>},
        {"jet_ccur", 1, nullIn<jetCcur>},
        {"jet_cur_add", 2, nullIn<jetCurAdd>},
        {"jet_cur_sub", 2, nullIn<jetCurSub>},
        {"jet_cur_mul", 2, nullIn<jetCurMul>},
        {"jet_cur_div", 2, nullIn<jetCurDiv>},
        {"jet_val", 1, nullIn<jetVal>},
        {"jet_str", 1, nullIn<jetStr>},
        {"jet_datevalue", 1, nullIn<jetDatevalue>},
        {"jet_timevalue", 1, nullIn<jetTimevalue>},
        {"jet_format", 3, jetFormat},
        {"jet_left", 2, nullIn<jetLeft>},
        {"jet_right", 2, nullIn<jetRight>},
        {"jet_mid", -1, nullIn<jetMid>},
        {"jet_len", 1, nullIn<jetLen>},
        {"jet_trim", 1, nullIn<jetTrim>},
        {"jet_ltrim", 1, nullIn<jetLtrim>},
        {"jet_rtrim", 1, nullIn<jetRtrim>},
        {"jet_ucase", 1, nullIn<jetUcase>},
        {"jet_lcase", 1, nullIn<jetLcase>},
        {"jet_instr", -1, jetInstr},
        {"jet_instrrev", -1, jetInstrrev},
        {"jet_replace", -1, jetReplace},
        {"jet_space", 1, nullIn<jetSpace>},
        {"jet_string", 2, nullIn<jetString>},
        {"jet_strreverse", 1, nullIn<jetStrreverse>},
        {"jet_strcomp", -1, jetStrcomp},
        {"jet_chr", 1, nullIn<jetChr>},
        {"jet_asc", 1, nullIn<jetAsc>},
        {"jet_hex", 1, nullIn<jetHex>},
        {"jet_oct", 1, nullIn<jetOct>},
        {"jet_int", 1, nullIn<keepingKind<floorOf>>},
        {"jet_fix", 1, nullIn<keepingKind<truncOf>>},
        {"jet_abs", 1, nullIn<keepingKind<absolute>>},
        {"jet_round", -1, nullIn<jetRound>},
        {"jet_sgn", 1, nullIn<jetSgn>},
        {"jet_math", 2, nullIn<jetMath>},
        {"jet_year", 1, nullIn<datePartFunction<yearOf>>},
        {"jet_month", 1, nullIn<datePartFunction<monthOf>>},
        {"jet_day", 1, nullIn<datePartFunction<dayOf>>},
        {"jet_hour", 1, nullIn<datePartFunction<hourOf>>},
        {"jet_minute", 1, nullIn<datePartFunction<minuteOf>>},
        {"jet_second", 1, nullIn<datePartFunction<secondOf>>},
        {"jet_weekday", -1, nullIn<jetWeekday>},
        {"jet_dateadd", 3, nullIn<jetDateadd>},
        {"jet_datediff", -1, jetDatediff},
        {"jet_datepart", -1, jetDatepart},
        {"jet_dateserial", 3, nullIn<jetDateserial>},
        {"jet_timeserial", 3, nullIn<jetTimeserial>},
        {"jet_monthname", -1, nullIn<jetMonthname>},
        {"jet_weekdayname", -1, nullIn<jetWeekdayname>},
        {"jet_isdate", 1, jetIsdate},
        {"jet_isnumeric", 1, jetIsnumeric},
    };
    // SQLITE_DETERMINISTIC lets SQLite treat a call with constant arguments as a constant, which
    // holds here because each scalar reads nothing but its arguments.
    for (const Scalar& s : scalars)
        sqlite3_create_function_v2(db, s.name, s.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, s.fn,
                                   nullptr, nullptr, nullptr);
    // The aggregates do not get SQLITE_DETERMINISTIC. First, Last, Max and Min share keepFinal,
    // and the four deviation aggregates share momentsStep, differing only in momentsFinal's sample
    // and root choices.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "jet_sum_currency", 1, flags, nullptr, nullptr, currencySumStep, currencySumFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_first", 1, flags, nullptr, nullptr, keepStep<false>, keepFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, flags, nullptr, nullptr, keepStep<true>, keepFinal, nullptr);
    // Max and Min take two arguments; the second is the text-order flag that extremeStep reads.
    sqlite3_create_function_v2(db, "jet_max", 2, flags, nullptr, nullptr, extremeStep<true>, keepFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_min", 2, flags, nullptr, nullptr, extremeStep<false>, keepFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_stdev", 1, flags, nullptr, nullptr, momentsStep, momentsFinal<true, true>, nullptr);
    sqlite3_create_function_v2(db, "jet_stdevp", 1, flags, nullptr, nullptr, momentsStep, momentsFinal<false, true>, nullptr);
    sqlite3_create_function_v2(db, "jet_var", 1, flags, nullptr, nullptr, momentsStep, momentsFinal<true, false>, nullptr);
    sqlite3_create_function_v2(db, "jet_varp", 1, flags, nullptr, nullptr, momentsStep, momentsFinal<false, false>, nullptr);
}

Error errorFromSqlite(const char* message) {
    // A null message reads as empty. Text of the form jet:<number>:<message> from fail() is split
    // back, so jet:3075:text gives number 3075 and message text.
    const QString m = QString::fromUtf8(message ? message : "");
    if (m.startsWith(QLatin1String("jet:"))) {
        const qsizetype colon = m.indexOf(u':', 4);
        bool ok = false;
        const int number = m.mid(4, colon - 4).toInt(&ok);
        // When there is no second colon, or the number does not parse, the whole text goes to
        // queryFailed instead.
        if (ok && colon > 0) return Error{number, m.mid(colon + 1)};
    }
    return queryFailed(m);
}

}  // namespace tolvik::db::sqlite

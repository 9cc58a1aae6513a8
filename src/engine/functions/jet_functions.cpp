// The engine's built-in functions: their implementations in SQLite and the one table that
// describes each to the emitter and to SQLite.

#include "jet_functions.h"

#include "common/number_text.h"

#include "engine/functions/date_functions.h"
#include "engine/functions/format_function.h"
#include "engine/functions/sqlite_arguments.h"
#include "engine/values/dates.h"
#include "engine/values/text_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvik::engine {

namespace {

// ---- conversion functions

std::optional<double> asDate(sqlite3_value* v) {
    // Text counts as a date only when parseDateText reads it; text it cannot read gives nothing,
    // even if it is numeric. Other values go through number().
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QString s = text(v);
        if (auto d = parseDateText(s)) return d;
        return std::nullopt;
    }
    return number(v);
}

void jetCdate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto d = asDate(argv[0]);
    // The message quotes at most 100 characters of the argument.
    if (!d) return typeMismatch(ctx, QStringLiteral("'%1' は日付ではありません").arg(text(argv[0]).left(100)));
    // A date that reads but lies beyond the Date type's years overflows.
    if (!isDateInRange(*d)) return fail(ctx, overflow());
    sqlite3_result_double(ctx, *d);
}

// A number read as a date, which it is only within the Date type's years; beyond them the
// conversion overflows, reported here.
std::optional<double> dateArgument(sqlite3_context* ctx, sqlite3_value* v) {
    // Sets the overflow on ctx itself, so a caller that gets nothing just returns without giving a
    // result.
    const double d = number(v);
    if (isDateInRange(d)) return d;
    fail(ctx, overflow());
    return std::nullopt;
}

// ---- conversion functions

void rangeChecked(sqlite3_context* ctx, double d, double lo, double hi, bool whole) {
    // Rounding half to even comes before the range test: CByte(255.5) rounds to 256 and overflows,
    // while CByte(254.5) rounds to 254. A NaN fails both comparisons and overflows as well.
    if (whole) d = roundHalfEven(d);
    if (!(d >= lo && d <= hi)) return fail(ctx, overflow());
    if (whole) sqlite3_result_int64(ctx, sqlite3_int64(d));
    else sqlite3_result_double(ctx, d);
}

// True is -1 and false is 0.
void jetCbool(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, number(argv[0]) != 0 ? -1 : 0); }
void jetCbyte(sqlite3_context* ctx, int, sqlite3_value** argv) { rangeChecked(ctx, number(argv[0]), 0, 255, true); }
void jetCint(sqlite3_context* ctx, int, sqlite3_value** argv) { rangeChecked(ctx, number(argv[0]), -32768, 32767, true); }
void jetClng(sqlite3_context* ctx, int, sqlite3_value** argv) {
    rangeChecked(ctx, number(argv[0]), -2147483648.0, 2147483647.0, true);
}
void jetCsng(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The largest Single converts; only what lies beyond it overflows.
    const double d = number(argv[0]);
    // Compared with the largest float as a double. The float cast then rounds the value to single
    // precision, and it is returned as a double.
    if (std::fabs(d) > double(std::numeric_limits<float>::max())) return fail(ctx, overflow());
    sqlite3_result_double(ctx, double(float(d)));
}
void jetCdbl(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_double(ctx, number(argv[0])); }
void jetCcur(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Rounded half to even at four decimals before the currency conversion.
    giveCurrency(ctx, currencyFromDouble(roundHalfEven(number(argv[0]), 4)));
}

void jetVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto d = val(text(argv[0]));
    // When val gives no number, the call fails with the overflow error.
    if (!d) return fail(ctx, overflow());
    sqlite3_result_double(ctx, *d);
}
void jetStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double d = number(argv[0]);
    // An integer argument is written from its 64-bit value, so large integers keep every digit;
    // other values go through numberText. Zero and positive numbers get a leading space where a
    // minus would stand, so 5 gives " 5".
    const QString s = sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? QString::number(sqlite3_value_int64(argv[0]))
                                                                    : numberText(d);
    giveText(ctx, d >= 0 ? u' ' + s : s);
}

void jetDatevalue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Both go through dateArgument, so a value beyond the Date years overflows before datePart or
    // timeFraction sees it.
    if (const auto d = dateArgument(ctx, argv[0])) sqlite3_result_double(ctx, datePart(*d));
}
void jetTimevalue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (const auto d = dateArgument(ctx, argv[0])) sqlite3_result_double(ctx, timeFraction(*d));
}

// Reads three arguments: the value, a type code in argv[1] that formatNumber uses for the empty
// and General Number formats, and the format in argv[2]. A null format counts as the empty one,
// and a null value gives null.
void jetFormat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const mdb::TypeCode type = mdb::TypeCode(sqlite3_value_int(argv[1]));
    const QString format = isNull(argv[2]) ? QString() : text(argv[2]);
    // Text is read as a date under a date pattern and as a number under a number pattern. When it
    // reads as neither, only formatText's case rules apply. So "1234.5" under #,##0 gives 1,235,
    // while "abc" under the same pattern comes back as abc.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const QString value = text(argv[0]);
        if (!format.isEmpty() && isDateFormat(format))
            if (auto d = parseDateText(value)) return giveResult(ctx, formatNumber(*d, mdb::dbDate, format));
        if (!format.isEmpty() && !isDateFormat(format))
            if (auto d = textToNumber(value)) return giveResult(ctx, formatNumber(*d, mdb::dbDouble, format));
        return giveText(ctx, formatText(value, format));
    }
    // A blob has no formatted form and gives null.
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) return sqlite3_result_null(ctx);
    giveResult(ctx, formatNumber(number(argv[0]), type, format));
}

// ---- text functions

// A count or position, rounded; beyond an int it stays beyond every text, on its own side.
int count(sqlite3_value* v) {
    // Rounded half to even, then clamped: beyond an int it becomes the largest or smallest int. A
    // NaN fails the comparison and becomes the smallest. Left(s, 1e12) therefore gives the whole
    // text, and Left(s, -1e12) is an invalid call.
    const double d = roundHalfEven(number(v));
    if (d > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (!(d > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(d);
}

void invalidArgument(sqlite3_context* ctx, const char* function) {
    fail(ctx, invalidProcedureCall(QLatin1String(function)));
}

void jetLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int n = count(argv[1]);
    // A count above the length gives the whole text, since QString::left stops at the end.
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
    // -1 stands for no length, which QString::mid reads as "to the end". Start is 1-based and must
    // be at least 1.
    const int n = argc > 2 ? count(argv[2]) : -1;
    if (start < 1 || (argc > 2 && n < 0)) return invalidArgument(ctx, "Mid");
    giveText(ctx, text(argv[0]).mid(start - 1, n));
}
// Counts UTF-16 code units, the size of the QString.
void jetLen(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int64(ctx, text(argv[0]).size()); }
void jetTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QString s = text(argv[0]);
    // Only the ASCII space is trimmed; tabs and other space characters stay.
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

// How a function compares text: by code unit when told 0 (binary), else as the database does,
// which is without regard to case, and under the Japanese order without regard to width or kana
// either.
struct TextCompare {
    // cs applies only while japanese is null. With japanese set, its compare and likeCharacters
    // decide equality instead.
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    const TextOrder* japanese = nullptr;
};

TextCompare textCompare(sqlite3_context* ctx, int argc, sqlite3_value** argv, int at) {
    // A compare argument of exactly 0 means binary; an absent, null or other value uses the
    // database order. The Japanese rules apply only when the function's user data is a TextOrder
    // of the Japanese kind.
    if (argc > at && !isNull(argv[at]) && sqlite3_value_int(argv[at]) == 0) return {Qt::CaseSensitive, nullptr};
    const auto* order = static_cast<const TextOrder*>(sqlite3_user_data(ctx));
    return {Qt::CaseInsensitive, order && order->kind() == TextOrder::Japanese ? order : nullptr};
}

struct Found {
    qsizetype at = -1;  // UTF-16 position, -1 when not found
    // Taken from the matched stretch of s rather than from the sought text.
    qsizetype length = 0;
};

// The first occurrence of `sought` in `s` starting at or after `from`.
Found find(const TextCompare& compare, const QString& s, const QString& sought, qsizetype from) {
    // Without the Japanese order a match is exact up to case, so its length is the sought text's
    // length.
    if (!compare.japanese) {
        const qsizetype at = s.indexOf(sought, from, compare.cs);
        return {at, sought.size()};
    }
    std::u32string text, wanted;
    std::vector<qsizetype> starts, wantedStarts;
    compare.japanese->likeCharacters(s, text, starts);
    compare.japanese->likeCharacters(sought, wanted, wantedStarts);
    // Compares the folded characters, with starts mapping each one back to its UTF-16 position in
    // s. The loop reads starts at i + wanted.size(), up to text.size(), so starts must hold an
    // entry past the last character. An empty sought matches at the first position at or after
    // from, with length 0.
    for (size_t i = 0; i + wanted.size() <= text.size(); ++i) {
        if (starts[i] < from || text.compare(i, wanted.size(), wanted) != 0) continue;
        return {starts[i], starts[i + wanted.size()] - starts[i]};
    }
    return {};
}

// A null start, text or sought gives null. Start is 1-based, and a start past the text gives 0. A
// miss also gives 0, because at is -1. InStr(1, "abc", "b") gives 2.
void jetInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    const int start = count(argv[0]);
    if (start < 1) return invalidArgument(ctx, "InStr");
    const QString s = text(argv[1]), sought = text(argv[2]);
    if (start > s.size()) return sqlite3_result_int(ctx, 0);
    sqlite3_result_int64(ctx, find(textCompare(ctx, argc, argv, 3), s, sought, start - 1).at + 1);
}
void jetInstrrev(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const QString s = text(argv[0]), sought = text(argv[1]);
    const int start = argc > 2 && !isNull(argv[2]) ? count(argv[2]) : -1;
    // A missing or null start is -1 and means "from the end"; 0 and anything below -1 are invalid.
    if (start == 0 || start < -1) return invalidArgument(ctx, "InStrRev");
    const qsizetype from = start == -1 ? -1 : start - 1;
    if (start > s.size()) return sqlite3_result_int(ctx, 0);
    const TextCompare compare = textCompare(ctx, argc, argv, 3);
    // lastIndexOf begins sought.size() - 1 before the start, so a match must end at or before it.
    // InStrRev("abcabc", "bc", 5) searches from index 3 and finds the bc at index 1, giving 2,
    // because the bc at index 4 ends past position 5. With no start, from is -1, which lastIndexOf
    // reads as the end.
    if (!compare.japanese)
        return sqlite3_result_int64(ctx, s.lastIndexOf(sought, from - (from >= 0 ? sought.size() - 1 : 0), compare.cs) + 1);
    // The last occurrence that ends at or before the start position.
    const qsizetype end = from < 0 ? s.size() : from + 1;
    Found last;
    // Matches come out in rising position, so the loop stops at the first one that ends past end
    // and keeps the one before it. With none, last.at stays -1 and the result is 0.
    for (Found f = find(compare, s, sought, 0); f.at >= 0 && f.at + f.length <= end; f = find(compare, s, sought, f.at + 1))
        last = f;
    sqlite3_result_int64(ctx, last.at + 1);
}
void jetReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    const QString s = text(argv[0]), sought = text(argv[1]), with = text(argv[2]);
    // Start defaults to 1, and times defaults to -1.
    const int start = argc > 3 && !isNull(argv[3]) ? count(argv[3]) : 1;
    int times = argc > 4 && !isNull(argv[4]) ? count(argv[4]) : -1;
    if (start < 1) return invalidArgument(ctx, "Replace");
    // The result starts at the start position, as the engine's Replace does.
    QString rest = s.mid(start - 1);
    // An empty sought replaces nothing and gives the text from start on.
    if (sought.isEmpty()) return giveText(ctx, rest);
    const TextCompare compare = textCompare(ctx, argc, argv, 5);
    QString out;
    qsizetype at = 0;
    // A negative times never reaches zero, so every match is replaced; times 0 replaces none. The
    // search resumes after each match, so inserted text is never searched again. Replace("aaa",
    // "a", "b", 2) gives "bb".
    while (times != 0) {
        const Found hit = find(compare, rest, sought, at);
        if (hit.at < 0) break;
        out += rest.mid(at, hit.at - at) + with;
        at = hit.at + hit.length;
        if (times > 0) --times;
    }
    giveText(ctx, out + rest.mid(at));
}
void jetSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int n = count(argv[0]);
    // Lengths over 65535 are invalid calls, as negative ones are.
    if (n < 0 || n > 65535) return invalidArgument(ctx, "Space");
    giveText(ctx, QString(n, u' '));
}
void jetString(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int n = count(argv[0]);
    const QString c = text(argv[1]);
    // Only the first UTF-16 unit of the character argument repeats; an empty one is an invalid
    // call.
    if (n < 0 || n > 65535 || c.isEmpty()) return invalidArgument(ctx, "String");
    giveText(ctx, QString(n, c[0]));
}
void jetStrreverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QString s = text(argv[0]);
    // Reverses the QString's UTF-16 code units.
    std::reverse(s.begin(), s.end());
    giveText(ctx, s);
}
void jetStrcomp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const TextCompare compare = textCompare(ctx, argc, argv, 2);
    // The comparison's sign is narrowed to -1, 0 or 1.
    const int c = compare.japanese ? compare.japanese->compare(text(argv[0]), text(argv[1]))
                                   : text(argv[0]).compare(text(argv[1]), compare.cs);
    sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}
void jetChr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int code = count(argv[0]);
    // Chr and ChrW share this: any code from 0 to 65535 becomes one UTF-16 unit.
    if (code < 0 || code > 0xFFFF) return invalidArgument(ctx, "Chr");
    giveText(ctx, QString(QChar(char16_t(code))));
}
void jetAsc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString s = text(argv[0]);
    if (s.isEmpty()) return invalidArgument(ctx, "Asc");
    // Asc and AscW share this and give the code of the first UTF-16 unit; empty text is an invalid
    // call.
    sqlite3_result_int(ctx, s[0].unicode());
}
// Hex and Oct write a Long, a negative one as its 32 bits; beyond a Long they overflow.
template <int Base>
void radixText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto n = roundToInt32(number(argv[0]));
    if (!n) return fail(ctx, overflow());
    // The cast keeps the 32 bits of a negative Long: -1 gives FFFFFFFF under Hex and 37777777777
    // under Oct.
    giveText(ctx, QString::number(uint32_t(*n), Base).toUpper());
}

// ---- numbers

// Int and Fix keep an integer as it is.
template <double (*F)(double)>
void wholePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // An integer comes back unchanged, keeping its integer storage. Other values go through F,
    // which is floor for Int and trunc for Fix: Int(-2.5) is -3 and Fix(-2.5) is -2.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
    sqlite3_result_double(ctx, F(number(argv[0])));
}
double floorOf(double d) { return std::floor(d); }
double truncOf(double d) { return std::trunc(d); }

void jetAbs(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Non-integers come back as a double magnitude.
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) return sqlite3_result_double(ctx, std::fabs(number(argv[0])));
    const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
    // The lowest integer has no positive of its type.
    if (n == std::numeric_limits<sqlite3_int64>::min()) return fail(ctx, overflow());
    sqlite3_result_int64(ctx, n < 0 ? -n : n);
}

void jetRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // decimals goes through count, so it is rounded and clamped, and a negative one is an invalid
    // call. An integer is already whole and comes back as it is. Other values round half to even,
    // so Round(2.5) gives 2.
    const int decimals = argc > 1 ? count(argv[1]) : 0;
    if (decimals < 0) return invalidArgument(ctx, "Round");
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, roundHalfEven(number(argv[0]), decimals));
}
void jetSgn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double d = number(argv[0]);
    // NaN fails both comparisons and gives 0.
    sqlite3_result_int(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
}
void jetSqr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double x = number(argv[0]);
    // A negative argument is an invalid call, checked before the square root.
    if (x < 0) return invalidArgument(ctx, "Sqr");
    giveFinite(ctx, std::sqrt(x));
}
void jetLog(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double x = number(argv[0]);
    // Zero and negative arguments are invalid calls.
    if (x <= 0) return invalidArgument(ctx, "Log");
    giveFinite(ctx, std::log(x));
}
void jetExp(sqlite3_context* ctx, int, sqlite3_value** argv) { giveFinite(ctx, std::exp(number(argv[0]))); }
void jetSin(sqlite3_context* ctx, int, sqlite3_value** argv) { giveFinite(ctx, std::sin(number(argv[0]))); }
void jetCos(sqlite3_context* ctx, int, sqlite3_value** argv) { giveFinite(ctx, std::cos(number(argv[0]))); }
void jetTan(sqlite3_context* ctx, int, sqlite3_value** argv) { giveFinite(ctx, std::tan(number(argv[0]))); }
void jetAtn(sqlite3_context* ctx, int, sqlite3_value** argv) { giveFinite(ctx, std::atan(number(argv[0]))); }

// ---- dates

template <int (*Part)(double)>
void datePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Part runs only when dateArgument accepted the value; otherwise the overflow is already set.
    if (const auto d = dateArgument(ctx, argv[0])) sqlite3_result_int(ctx, Part(*d));
}
int yearOf(double d) { return dateOf(d).year(); }
int monthOf(double d) { return dateOf(d).month(); }
int dayOf(double d) { return dateOf(d).day(); }
int hourOf(double d) { return timeOf(d).hour(); }
int minuteOf(double d) { return timeOf(d).minute(); }
int secondOf(double d) { return timeOf(d).second(); }

int firstDay(int argc, sqlite3_value** argv, int at) {
    // The first day of the week defaults to 1 (Sunday) when the argument is absent or null. The
    // value is passed on without a range check.
    return argc > at && !isNull(argv[at]) ? sqlite3_value_int(argv[at]) : 1;
}

void jetWeekday(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (const auto d = dateArgument(ctx, argv[0])) sqlite3_result_int(ctx, weekday(*d, firstDay(argc, argv, 1)));
}
void badInterval(sqlite3_context* ctx, sqlite3_value* interval) {
    // The error quotes the interval text as given.
    fail(ctx, invalidProcedureCall(QStringLiteral("間隔 '%1'").arg(text(interval))));
}
void jetDateadd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Only the date argument is range-checked here. The interval and the count go to dateAdd,
    // whose Result carries its own error.
    if (const auto days = dateArgument(ctx, argv[2])) giveResult(ctx, dateAdd(text(argv[0]), number(argv[1]), *days));
}
void jetDatediff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i)
        if (isNull(argv[i])) return sqlite3_result_null(ctx);
    // to is read only when from passed, so at most one overflow is set.
    const auto from = dateArgument(ctx, argv[1]);
    const auto to = from ? dateArgument(ctx, argv[2]) : std::nullopt;
    if (!to) return;
    const auto d = dateDiff(text(argv[0]), *from, *to, firstDay(argc, argv, 3));
    // dateDiff gives nothing for an unknown interval, which is reported here as an invalid call
    // naming that interval.
    if (!d) return badInterval(ctx, argv[0]);
    giveNumber(ctx, *d);
}
void jetDatepart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const auto days = dateArgument(ctx, argv[1]);
    if (!days) return;
    const auto d = datePartOf(text(argv[0]), *days, firstDay(argc, argv, 2));
    if (!d) return badInterval(ctx, argv[0]);
    giveNumber(ctx, *d);
}
void jetDateserial(sqlite3_context* ctx, int, sqlite3_value** argv) {
    giveResult(ctx, dateSerial(number(argv[0]), number(argv[1]), number(argv[2])));
}
void jetTimeserial(sqlite3_context* ctx, int, sqlite3_value** argv) {
    giveResult(ctx, timeSerial(number(argv[0]), number(argv[1]), number(argv[2])));
}
void jetMonthname(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int m = count(argv[0]);
    if (m < 1 || m > 12) return invalidArgument(ctx, "MonthName");
    // A month name is the number followed by 月: MonthName(3) gives 3月.
    giveText(ctx, QStringLiteral("%1月").arg(m));
}
void jetWeekdayname(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    static const char16_t* const kNames[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    const int w = count(argv[0]);
    if (w < 1 || w > 7) return invalidArgument(ctx, "WeekdayName");
    const bool abbreviate = argc > 1 && !isNull(argv[1]) && sqlite3_value_int(argv[1]) != 0;
    const int first = firstDay(argc, argv, 2);
    // Shifts by the first day of the week: with w = 1 and first = 2 the index is 1, giving 月. A
    // nonzero abbreviate gives the bare character; otherwise 曜日 is appended.
    const QString name = QString::fromUtf16(kNames[(w - 1 + first - 1) % 7]);
    giveText(ctx, abbreviate ? name : name + QStringLiteral("曜日"));
}
void jetIsdate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Only text that parses as a date counts; numbers give 0 even when they are in range. True is
    // -1.
    const bool yes = sqlite3_value_type(argv[0]) == SQLITE_TEXT && parseDateText(text(argv[0])).has_value();
    sqlite3_result_int(ctx, yes ? -1 : 0);
}
void jetIsnumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    // A text whose number lies beyond a Double does not convert to one.
    const auto converted = t == SQLITE_TEXT ? textToNumber(text(argv[0])) : std::nullopt;
    // Integers and floats are numeric, and text only when it converts to a finite number. Null and
    // blobs give 0.
    const bool yes = t == SQLITE_INTEGER || t == SQLITE_FLOAT || (converted && std::isfinite(*converted));
    sqlite3_result_int(ctx, yes ? -1 : 0);
}

// Each entry gives the name, the least and most arguments, a letter string, the result type (empty
// braces leave it unset), how the emitter writes the call, and the SQLite implementation. Every
// entry whose implementation is nullptr uses a Writing other than Call. Chr and ChrW share one
// implementation, and so do Asc and AscW.
const JetFunction kFunctions[] = {
    {"IIf", 3, 3, "", {}, Writing::IIf, nullptr},
    {"Nz", 1, 2, "", {}, Writing::Nz, nullptr},
    {"IsNull", 1, 1, "", mdb::dbBoolean, Writing::IsNull, nullptr},
    {"Switch", 2, 64, "", {}, Writing::Switch, nullptr},
    {"Choose", 2, 64, "", {}, Writing::Choose, nullptr},
    {"Date", 0, 0, "", mdb::dbDate, Writing::Date, nullptr},
    {"Now", 0, 0, "", mdb::dbDate, Writing::Now, nullptr},
    {"Time", 0, 0, "", mdb::dbDate, Writing::Time, nullptr},
    {"CStr", 1, 1, "", mdb::dbText, Writing::CStr, nullptr},
    {"CVar", 1, 1, "", {}, Writing::CVar, nullptr},
    {"CDate", 1, 1, "v", mdb::dbDate, Writing::Call, nullIn<jetCdate>},
    {"CVDate", 1, 1, "v", mdb::dbDate, Writing::Call, nullIn<jetCdate>},
    {"DateValue", 1, 1, "d", mdb::dbDate, Writing::Call, nullIn<jetDatevalue>},
    {"TimeValue", 1, 1, "d", mdb::dbDate, Writing::Call, nullIn<jetTimevalue>},
    {"CBool", 1, 1, "n", mdb::dbBoolean, Writing::Call, nullIn<jetCbool>},
    {"CByte", 1, 1, "n", mdb::dbByte, Writing::Call, nullIn<jetCbyte>},
    {"CInt", 1, 1, "n", mdb::dbInteger, Writing::Call, nullIn<jetCint>},
    {"CLng", 1, 1, "n", mdb::dbLong, Writing::Call, nullIn<jetClng>},
    {"CSng", 1, 1, "n", mdb::dbSingle, Writing::Call, nullIn<jetCsng>},
    {"CDbl", 1, 1, "n", mdb::dbDouble, Writing::Call, nullIn<jetCdbl>},
    {"CCur", 1, 1, "n", mdb::dbCurrency, Writing::CCur, nullIn<jetCcur>},
    {"Val", 1, 1, "t", mdb::dbDouble, Writing::Call, nullIn<jetVal>},
    {"Str", 1, 1, "n", mdb::dbText, Writing::Call, nullIn<jetStr>},
    {"Format", 1, 2, "", mdb::dbText, Writing::Format, jetFormat},
    {"Left", 2, 2, "tn", mdb::dbText, Writing::Call, nullIn<jetLeft>},
    {"Right", 2, 2, "tn", mdb::dbText, Writing::Call, nullIn<jetRight>},
    {"Mid", 2, 3, "tn", mdb::dbText, Writing::Call, nullIn<jetMid>},
    {"Len", 1, 1, "t", mdb::dbLong, Writing::Call, nullIn<jetLen>},
    {"Trim", 1, 1, "t", mdb::dbText, Writing::Call, nullIn<jetTrim>},
    {"LTrim", 1, 1, "t", mdb::dbText, Writing::Call, nullIn<jetLtrim>},
    {"RTrim", 1, 1, "t", mdb::dbText, Writing::Call, nullIn<jetRtrim>},
    {"UCase", 1, 1, "t", mdb::dbText, Writing::Call, nullIn<jetUcase>},
    {"LCase", 1, 1, "t", mdb::dbText, Writing::Call, nullIn<jetLcase>},
    {"InStr", 2, 4, "", mdb::dbLong, Writing::InStr, jetInstr},
    {"InStrRev", 2, 4, "ttnn", mdb::dbLong, Writing::Call, jetInstrrev},
    {"Replace", 3, 6, "tttn", mdb::dbText, Writing::Call, jetReplace},
    {"Space", 1, 1, "n", mdb::dbText, Writing::Call, nullIn<jetSpace>},
    {"String", 2, 2, "nt", mdb::dbText, Writing::Call, nullIn<jetString>},
    {"StrReverse", 1, 1, "t", mdb::dbText, Writing::Call, nullIn<jetStrreverse>},
    {"StrComp", 2, 3, "ttn", mdb::dbInteger, Writing::Call, jetStrcomp},
    {"Chr", 1, 1, "n", mdb::dbText, Writing::Call, nullIn<jetChr>},
    {"ChrW", 1, 1, "n", mdb::dbText, Writing::Call, nullIn<jetChr>},
    {"Asc", 1, 1, "t", mdb::dbInteger, Writing::Call, nullIn<jetAsc>},
    {"AscW", 1, 1, "t", mdb::dbInteger, Writing::Call, nullIn<jetAsc>},
    {"Hex", 1, 1, "n", mdb::dbText, Writing::Call, nullIn<radixText<16>>},
    {"Oct", 1, 1, "n", mdb::dbText, Writing::Call, nullIn<radixText<8>>},
    {"Int", 1, 1, "n", {}, Writing::KeepingNumberOrDateType, nullIn<wholePart<floorOf>>},
    {"Fix", 1, 1, "n", {}, Writing::KeepingNumberOrDateType, nullIn<wholePart<truncOf>>},
    {"Abs", 1, 1, "n", {}, Writing::KeepingNumberType, nullIn<jetAbs>},
    {"Round", 1, 2, "n", {}, Writing::KeepingNumberType, nullIn<jetRound>},
    {"Sgn", 1, 1, "n", mdb::dbInteger, Writing::Call, nullIn<jetSgn>},
    {"Sqr", 1, 1, "n", mdb::dbDouble, Writing::Call, nullIn<jetSqr>},
    {"Exp", 1, 1, "n", mdb::dbDouble, Writing::Call, nullIn<jetExp>},
    {"Log", 1, 1, "n", mdb::dbDouble, Writing::Call, nullIn<jetLog>},
    {"Sin", 1, 1, "n", mdb::dbDouble, Writing::Call, nullIn<jetSin>},
    {"Cos", 1, 1, "n", mdb::dbDouble, Writing::Call, nullIn<jetCos>},
    {"Tan", 1, 1, "n", mdb::dbDouble, Writing::Call, nullIn<jetTan>},
    {"Atn", 1, 1, "n", mdb::dbDouble, Writing::Call, nullIn<jetAtn>},
    {"Year", 1, 1, "d", mdb::dbInteger, Writing::Call, nullIn<datePartFunction<yearOf>>},
    {"Month", 1, 1, "d", mdb::dbInteger, Writing::Call, nullIn<datePartFunction<monthOf>>},
    {"Day", 1, 1, "d", mdb::dbInteger, Writing::Call, nullIn<datePartFunction<dayOf>>},
    {"Hour", 1, 1, "d", mdb::dbInteger, Writing::Call, nullIn<datePartFunction<hourOf>>},
    {"Minute", 1, 1, "d", mdb::dbInteger, Writing::Call, nullIn<datePartFunction<minuteOf>>},
    {"Second", 1, 1, "d", mdb::dbInteger, Writing::Call, nullIn<datePartFunction<secondOf>>},
    {"Weekday", 1, 2, "dn", mdb::dbInteger, Writing::Call, nullIn<jetWeekday>},
    {"DateAdd", 3, 3, "tnd", mdb::dbDate, Writing::Call, nullIn<jetDateadd>},
    {"DateDiff", 3, 5, "tddn", mdb::dbLong, Writing::Call, jetDatediff},
    {"DatePart", 2, 4, "tdn", mdb::dbInteger, Writing::Call, jetDatepart},
    {"DateSerial", 3, 3, "n", mdb::dbDate, Writing::Call, nullIn<jetDateserial>},
    {"TimeSerial", 3, 3, "n", mdb::dbDate, Writing::Call, nullIn<jetTimeserial>},
    {"MonthName", 1, 2, "n", mdb::dbText, Writing::Call, nullIn<jetMonthname>},
    {"WeekdayName", 1, 3, "n", mdb::dbText, Writing::Call, nullIn<jetWeekdayname>},
    {"IsDate", 1, 1, "v", mdb::dbBoolean, Writing::Call, jetIsdate},
    {"IsNumeric", 1, 1, "v", mdb::dbBoolean, Writing::Call, jetIsnumeric},
};

}  // namespace

// The span covers the whole static table, so it stays valid for the life of the program.
std::span<const JetFunction> jetFunctions() { return kFunctions; }

const JetFunction* findJetFunction(QStringView name) {
    // A linear search that matches names without regard to case. It returns a pointer into the
    // table, or nullptr when no entry matches.
    const auto found = std::find_if(std::begin(kFunctions), std::end(kFunctions), [&](const JetFunction& f) {
        return name.compare(QLatin1StringView(f.name), Qt::CaseInsensitive) == 0;
    });
    return found == std::end(kFunctions) ? nullptr : found;
}

QString sqliteName(const JetFunction& function) {
    // Prefixes jet_ to the lower-cased name: InStrRev becomes jet_instrrev.
    return QStringLiteral("jet_") + QString::fromLatin1(function.name).toLower();
}

}  // namespace tolvik::engine

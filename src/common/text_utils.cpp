// Widths, cuts and key filters over text counted in CP932 bytes.

#include "text_utils.h"

#include "common/codepage.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <optional>

namespace tolvik {

namespace {

// Only ASCII 0-9 count, so full-width or other Unicode digits are refused.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Characters beyond the digits that each key filter mode lets through.
std::optional<QLatin1StringView> keyFilterExtras(int mode) {
    // Modes 0 and 4 add no punctuation; the letters of modes 4 and 5 are let through by
    // Str_KeyFilter itself, and a mode outside 0..8 gives nothing.
    switch (mode) {
    case 0: return QLatin1StringView("");
    case 1: return QLatin1StringView("-");
    case 2: return QLatin1StringView(".");
    case 3: return QLatin1StringView("-.");
    case 4: return QLatin1StringView("");
    case 5: return QLatin1StringView("-(&.+");
    case 6: return QLatin1StringView("/");
    case 7: return QLatin1StringView(",");
    case 8: return QLatin1StringView(",-");
    default: return std::nullopt;
    }
}

// How many characters from the start of text fit in width bytes, and whether the character
// after them is a double-byte one cut in half by the limit.
struct Fit {
    qsizetype count = 0;
    bool straddles = false;
};

// Widths are added until the next character would pass the limit. It straddles only when that
// character is double-byte and exactly one byte is left: for "aあ" at width 2, 'a' uses 1 and 1+2 =
// 3 = width+1, so the answer is count 1 with straddles true. A single-byte character never
// straddles.
Fit fitFromStart(QStringView text, int width) {
    Fit fit;
    int used = 0;
    for (QChar c : text) {
        const int w = cp932Width(c);
        if (used + w > width) {
            fit.straddles = used + w == width + 1 && w == 2;
            break;
        }
        used += w;
        ++fit.count;
    }
    return fit;
}

QString padded(QStringView kept, bool straddles) {
    QString out = kept.toString();
    if (straddles) out += QLatin1Char(' ');
    return out;
}

// A two-digit year read as Windows does: 00..29 are 2000..2029, 30..99 are 1930..1999.
int windowedYear(int year) { return year < 30 ? 2000 + year : 1900 + year; }

// Empty text and any character but 0-9 (a sign or a blank among them) give nothing.
std::optional<int> digitsValue(QStringView digits) {
    if (digits.isEmpty()) return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

std::optional<QDate> dateFromParts(QStringView year, QStringView month, QStringView day) {
    const auto y = digitsValue(year);
    const auto m = digitsValue(month);
    const auto d = digitsValue(day);
    // Parts longer than 4, 2 and 2 digits are refused, so "2024/001/05" fails even though its
    // value would be fine.
    if (!y || !m || !d || year.size() > 4 || month.size() > 2 || day.size() > 2)
        return std::nullopt;
    int fullYear = *y;
    // A year of one or two digits is windowed: "24" gives 2024, "5" gives 2005, "45" gives 1945;
    // "0099" is three digits or more with a value under 100 and is refused.
    if (year.size() <= 2)
        fullYear = windowedYear(*y);
    else if (*y < 100)  // the earliest date the platform knows is in the year 100
        return std::nullopt;
    // QDate rejects impossible days, so 2023/2/29 and month 13 give nothing.
    const QDate date(fullYear, *m, *d);
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::optional<QDate> parseTypedDate(QStringView text) {
    // Empty parts are refused by digitsValue, so "2024//5" fails; "1/2/3/4" fails on the count of
    // parts.
    if (text.contains(QLatin1Char('/'))) {
        const auto parts = text.split(QLatin1Char('/'));
        if (parts.size() != 3) return std::nullopt;
        return dateFromParts(parts[0], parts[1], parts[2]);
    }
    // "20240105" splits into 2024, 01, 05, and "240105" into 24, 01, 05, which is then windowed to
    // 2024; any other length without "/" is refused.
    if (text.size() == 8) return dateFromParts(text.first(4), text.sliced(4, 2), text.sliced(6, 2));
    if (text.size() == 6) return dateFromParts(text.first(2), text.sliced(2, 2), text.sliced(4, 2));
    return std::nullopt;
}

struct Era {
    QDate start;
    const char16_t* name;
};

// Newest first; each era runs until the next one starts.
const std::array<Era, 5>& japaneseEras() {
    static const std::array<Era, 5> eras{{
        {QDate(2019, 5, 1), u"令和"},
        {QDate(1989, 1, 8), u"平成"},
        {QDate(1926, 12, 25), u"昭和"},
        {QDate(1912, 7, 30), u"大正"},
        {QDate(1868, 1, 1), u"明治"},
    }};
    return eras;
}

// Only the last two digits are kept, zero-padded: 2024 gives "24", 2005 gives "05".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); }

QString fourDigits(int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); }

// "ggge年mm月dd日": the era's name and the year within it without leading zeros. A date
// before the first era keeps its western year.
QString eraDate(const QDate& date) {
    QString year = QString::number(date.year());
    // The eras are newest first, so the first start on or before the date is its era. For example
    // 1989-01-07 comes before 平成 began and falls to 昭和 as 1989-1926+1 = 64, and 2019-05-01 becomes
    // 令和1.
    for (const Era& era : japaneseEras()) {
        if (date >= era.start) {
            year = QString::fromUtf16(era.name) + QString::number(date.year() - era.start.year() + 1);
            break;
        }
    }
    return year + QStringLiteral("年%1月%2日").arg(twoDigits(date.month()), twoDigits(date.day()));
}

}  // namespace

int Str_KeyFilter(int keyCode, int mode) {
    // Backspace and Tab are answered before the mode is looked at, so they pass even in an unknown
    // mode.
    if (keyCode == 8 || keyCode == 9) return keyCode;
    const auto extras = keyFilterExtras(mode);
    // Only codes 1..127 can pass; anything outside them is dropped.
    if (!extras || keyCode <= 0 || keyCode >= 0x80) return 0;
    const QChar c(static_cast<char16_t>(keyCode));
    if (isDigit(c) || extras->contains(c)) return keyCode;
    // Lower-case letters are answered in upper case: 'a' (97) becomes 'A' (65).
    if ((mode == 4 || mode == 5) && isAsciiLetter(c)) return c.toUpper().unicode();
    return 0;
}

QString Str_CutNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

QString withFinalSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

int cp932Width(QChar c) { return CodePage::cp932().isDoubleByte(c) ? 2 : 1; }

int Str_ByteLen(QStringView text) {
    int width = 0;
    for (QChar c : text) width += cp932Width(c);
    return width;
}

int Str_CheckHalf(QStringView text) {
    // The comma is looked for first, so "あ," gives -2 rather than -1.
    if (text.contains(QLatin1Char(','))) return -2;
    for (QChar c : text)
        if (cp932Width(c) == 2) return -1;
    return 0;
}

QStringView leftBytes(QStringView text, int width) { return text.first(fitFromStart(text, width).count); }

QString Str_LeftB(QStringView text, int width) {
    const Fit fit = fitFromStart(text, width);
    return padded(text.first(fit.count), fit.straddles);
}

QString Str_RightB(QStringView text, int width) {
    qsizetype count = 0;
    int used = 0;
    bool straddles = false;
    // This is the mirror of fitFromStart, walking back from the end; padding puts the blank after
    // the kept end.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const int w = cp932Width(text[i]);
        if (used + w > width) {
            straddles = used + w == width + 1 && w == 2;
            break;
        }
        used += w;
        ++count;
    }
    return padded(text.last(count), straddles);
}

// position is the 1-based byte where character i begins. The cut starts at the character that
// covers byte start: for "aあb" with start 3, 'a' covers byte 1 and 'あ' covers bytes 2..3, and 3 <
// 2+2, so the cut begins at 'あ'.
QString Str_MidB(QStringView text, int start, int width) {
    if (start < 1) return {};
    int position = 1;  // byte position where the character at i begins
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int w = cp932Width(text[i]);
        if (start < position + w) return Str_LeftB(text.sliced(i), width);
        position += w;
    }
    return {};
}

int Str_CheckNum(QStringView text, int integerDigits, int decimalDigits) {
    // Only digits are counted on each side, so commas and a minus sign are free: "1,234.5" with
    // (4, 1) passes the count check.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QStringView integerPart = point < 0 ? text : text.first(point);
    const QStringView decimalPart = point < 0 ? QStringView() : text.sliced(point + 1);
    const auto countDigits = [](QStringView part) {
        return std::count_if(part.begin(), part.end(), isDigit);
    };
    const auto integerCount = countDigits(integerPart);
    if (integerCount > integerDigits || countDigits(decimalPart) > decimalDigits) return -2;

    // A missing integer part covers "", "-" and "-.5"; a point at index 0 covers ".5"; a "." in
    // the decimal part means a second point.
    if (integerCount == 0 || point == 0 || decimalPart.contains(QLatin1Char('.'))) return -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A minus sign is accepted only at index 0.
        if (c == QLatin1Char('-') && i > 0) return -1;
        if (!isDigit(c) && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char(','))
            return -1;
    }
    return 0;
}

int Str_DateFmt(QStringView text, int style, QString& result) {
    // The result is cleared first, so it is "" whenever -1 is answered.
    result.clear();
    const auto date = parseTypedDate(text);
    if (!date) return -1;
    const QString yy = twoDigits(date->year());
    const QString yyyy = fourDigits(date->year());
    const QString mm = twoDigits(date->month());
    const QString dd = twoDigits(date->day());
    switch (style) {
    case 1: result = yy + u'/' + mm + u'/' + dd; break;
    case 2: result = yyyy + u'/' + mm + u'/' + dd; break;
    case 3: result = yy + u'年' + mm + u'月' + dd + u'日'; break;
    case 4: result = yyyy + u'年' + mm + u'月' + dd + u'日'; break;
    case 5: result = yy + mm + dd; break;
    case 6: result = yyyy + mm + dd; break;
    case 7: result = eraDate(*date); break;
    // A style outside 1..7 still answers 0, and result stays "".
    default: break;
    }
    return 0;
}

}  // namespace tolvik

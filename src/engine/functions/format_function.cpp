// Format() with the Japanese system settings: named formats and format strings.

#include "format_function.h"

#include "common/day_count.h"
#include "common/error_catalog.h"
#include "common/number_text.h"
#include "engine/functions/date_functions.h"
#include "engine/values/convert.h"
#include "engine/values/dates.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace tolvik::engine {

namespace {

// Indexed by QDate::dayOfWeek() % 7. dayOfWeek runs from 1 (Monday) to 7 (Sunday), so Sunday lands
// on 0 and Monday on 1.
const char16_t* const kWeekdays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

// Puts a comma before each position whose count of remaining digits is a multiple of three, but
// never at the front. "1234567" has 7 digits, so commas go before i = 1 (six remain) and i = 4
// (three remain), giving "1,234,567". The input must be bare digits, with no sign or point.
QString grouped(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += u',';
        out += digits[i];
    }
    return out;
}

// Format rounds half away from zero, unlike Round and CInt. A value too large for the
// rounding to be done in a double has no fraction to round.
double roundHalfAway(double value, int decimals) {
    // The scaled value is first rounded to six decimals, so binary error does not decide the half.
    // With two decimals, 2.675 scales to 267.49999999999997, which becomes 267.5 and rounds away
    // to 268, giving 2.68. When the product with 1e6 overflows to infinity, the value comes back
    // unrounded.
    const double scale = std::pow(10.0, decimals);
    const double nearest = std::round(value * scale * 1e6) / 1e6;
    if (!std::isfinite(nearest)) return value;
    return std::round(nearest) / scale;
}

// Rounds the magnitude and writes it with a fixed count of decimals. The minus is added only when
// the rounded result is not zero, so -0.001 with two decimals gives 0.00. With zero decimals
// QString::number writes no point, so the fraction is empty and nothing is appended.
QString fixed(double value, int decimals, bool group) {
    const double rounded = roundHalfAway(std::fabs(value), decimals);
    QString s = QString::number(rounded, 'f', decimals);
    QString intPart = s.section(u'.', 0, 0);
    const QString frac = s.section(u'.', 1);
    if (group) intPart = grouped(intPart);
    QString out = (value < 0 && rounded != 0 ? QStringLiteral("-") : QString()) + intPart;
    if (decimals > 0) out += u'.' + frac;
    return out;
}

// A number shown as a date must be one: beyond the type's years the conversion overflows.
Result<QString> generalDate(double days) {
    if (!isDateInRange(days)) return overflow();
    return dayCountText(days);
}

// Reads the pattern once from left to right. Quoted text and backslash-escaped characters are
// copied, and AM/PM markers become the half of the day. Every other character starts a run of that
// letter, compared without case, which is written as one date or time part. Outside the Date years
// the result is the overflow error.
Result<QString> dateFormat(double days, const QString& f) {
    if (!isDateInRange(days)) return overflow();
    const QDate d = dateOf(days);
    const QTime t = timeOf(days);
    // Decided before the loop because the hour usually comes before its marker, as in h:nn AM/PM,
    // and must already be written on the twelve-hour clock.
    const bool twelve = f.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                        f.contains(QLatin1String("A/P"), Qt::CaseInsensitive) ||
                        f.contains(QLatin1String("AMPM"), Qt::CaseInsensitive);
    QString out;
    // True right after an hour run and kept across the non-letters that follow it, so the m in h:m
    // is minutes. Any other letter run clears it.
    bool afterHour = false;
    const qsizetype n = f.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = f[i];
        if (c == u'"') {
            // An unclosed quote takes the rest of the pattern as literal text.
            const qsizetype close = f.indexOf(u'"', i + 1);
            const qsizetype stop = close < 0 ? n : close;
            out += f.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // A lone backslash at the very end is not taken here; it falls to the default case below,
        // which copies it.
        if (c == u'\\' && i + 1 < n) {
            out += f[i + 1];
            i += 2;
            continue;
        }
        for (const char* marker : {"AM/PM", "A/P", "AMPM"}) {
            const QLatin1String m(marker);
            if (f.mid(i, m.size()).compare(m, Qt::CaseInsensitive) == 0) {
                const bool pm = t.hour() >= 12;
                QString word = QLatin1String(marker) == QLatin1String("A/P") ? (pm ? QStringLiteral("P") : QStringLiteral("A"))
                                                                              : (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
                // The case of the marker's first letter sets the case of the output: am/pm gives
                // pm, AM/PM gives PM.
                if (f[i].isLower()) word = word.toLower();
                out += word;
                i += m.size();
                // Skips the run handling below, since i has already moved past the marker.
                goto next;
            }
        }
        {
            // A run counts the consecutive characters equal to c without regard to case, so Yyyy
            // is one year run of four.
            const QChar lower = c.toLower();
            qsizetype run = 1;
            while (i + run < n && f[i + run].toLower() == lower) ++run;
            // Midnight and noon show as 12 on the twelve-hour clock, and hour 13 becomes 1.
            const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
            const int hour = twelve ? hour12 : t.hour();
            auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
            switch (lower.unicode()) {
            case u'y':
                // Three or more y give the full year, yy the last two digits, and a single y the
                // day of the year. Beyond four, each extra y is written as a literal y after the
                // year.
                out += run >= 3 ? QString::number(d.year()) : run == 2 ? two(d.year() % 100) : QString::number(d.dayOfYear());
                if (run > 4) out += QString(run - 4, u'y');
                break;
            case u'm': {
                // m after an hour, or before seconds, is minutes.
                qsizetype k = i + run;
                while (k < n && !f[k].isLetter()) ++k;
                // Looks past non-letters to the next letter. In yyyy/mm/dd that letter is d, so mm
                // is the month; in mm:ss it is s, so mm is minutes.
                const bool minutes = afterHour || (k < n && f[k].toLower() == u's');
                if (minutes && run <= 2) out += run == 2 ? two(t.minute()) : QString::number(t.minute());
                else if (run >= 3) out += QStringLiteral("%1月").arg(d.month());
                else out += run == 2 ? two(d.month()) : QString::number(d.month());
                break;
            }
            case u'd':
                // One or two d give the day, three the short weekday, four the weekday with 曜日,
                // five the yyyy/MM/dd date, and six or more the long 年月日 date.
                if (run == 1) out += QString::number(d.day());
                else if (run == 2) out += two(d.day());
                else if (run == 3) out += QString::fromUtf16(kWeekdays[d.dayOfWeek() % 7]);
                else if (run == 4) out += QString::fromUtf16(kWeekdays[d.dayOfWeek() % 7]) + QStringLiteral("曜日");
                else if (run == 5) out += d.toString(QStringLiteral("yyyy/MM/dd"));
                else out += QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
                break;
            case u'h': out += run >= 2 ? two(hour) : QString::number(hour); break;
            case u'n': out += run >= 2 ? two(t.minute()) : QString::number(t.minute()); break;
            case u's': out += run >= 2 ? two(t.second()) : QString::number(t.second()); break;
            case u'q': out += QString::number((d.month() - 1) / 3 + 1); break;
            case u'w':
                // ww asks datePartOf for the week of the year with Sunday first; ww is among the
                // intervals the header lists. A single w is the weekday, with Sunday as 1.
                out += run >= 2 ? QString::number(*datePartOf(QStringLiteral("ww"), days, 1))
                                : QString::number(weekday(days, 1));
                break;
            case u'c': out += dayCountText(days); break;
            // Any other character, digits and punctuation included, is copied as the whole run.
            default: out += QString(run, c); break;
            }
            // Set after an h run and kept through runs of non-letters such as the colon, so the
            // next m still counts as minutes.
            afterHour = lower == u'h' || (afterHour && !c.isLetter());
            i += run;
        }
    next:;
    }
    return out;
}

// Splits a pattern at semicolons outside quotes. Quotes and backslash pairs stay in the section
// text for numberSection to read, so an escaped semicolon does not split. The list always holds at
// least one section, an empty one for an empty pattern; 0;(0);zero gives three.
QStringList sections(const QString& f) {
    QStringList out{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"') quoted = !quoted;
        if (c == u'\\' && i + 1 < f.size()) {
            out.last() += c;
            out.last() += f[++i];
            continue;
        }
        if (c == u';' && !quoted) out.append(QString());
        else out.last() += c;
    }
    return out;
}

// One section of a number pattern.
Result<QString> numberSection(double value, const QString& f) {
    // Split into literal text and the placeholders, keeping literals in place.
    struct Piece {
        // Placeholder pieces carry c, one of 0 # . and comma; literal pieces carry their text
        // instead.
        bool placeholder;
        QChar c;
        QString literal;
    };
    std::vector<Piece> pieces;
    bool percent = false;
    bool scientific = false;
    // Set by E+ or E-. exponentSign is the sign as written, and exponentDigits counts the 0 or #
    // after it, which is the least width of the exponent.
    QString exponentSign;
    int exponentDigits = 0;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"') {
            const qsizetype close = f.indexOf(u'"', i + 1);
            const qsizetype stop = close < 0 ? f.size() : close;
            pieces.push_back({false, {}, f.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'\\' && i + 1 < f.size()) {
            pieces.push_back({false, {}, QString(f[++i])});
        } else if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            pieces.push_back({true, c, {}});
        } else if ((c == u'E' || c == u'e') && i + 1 < f.size() && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
            // E or e counts as an exponent only when + or - follows; otherwise it falls to the
            // literal branch.
            scientific = true;
            exponentSign = f[i + 1];
            i += 2;
            while (i < f.size() && (f[i] == u'0' || f[i] == u'#')) {
                ++exponentDigits;
                ++i;
            }
            // Steps back one so the loop's ++i lands on the first character after the exponent
            // digits.
            --i;
            // A \x01 literal marks where the exponent goes; the output loop replaces it.
            pieces.push_back({false, {}, QStringLiteral("\x01")});
        } else {
            // A % anywhere in the section multiplies the value by 100 once, and the sign itself
            // stays as literal text.
            if (c == u'%') percent = true;
            pieces.push_back({false, {}, QString(c)});
        }
    }
    if (percent) value *= 100;
    if (!std::isfinite(value)) return overflow();
    int exponent = 0;
    if (scientific && value != 0) {
        // Brings the mantissa into [1, 10). 12345 gives exponent 4 and 1.2345, which 0.00E+00
        // writes as 1.23E+04.
        exponent = int(std::floor(std::log10(std::fabs(value))));
        // In two steps: the power of ten of the smallest numbers lies beyond a double.
        value = value / std::pow(10.0, exponent / 2) / std::pow(10.0, exponent - exponent / 2);
    }
    // intZeros is the least count of integer digits. fracAll counts the fraction placeholders and
    // so sets the decimals to round to. fracZeros is the position of the last 0 after the point,
    // up to which trailing zeros are kept. Under 0.0#, 1.5 rounds to 1.50 and is cut to 1.5, while
    // 1.25 stays. Only a comma before the point turns grouping on.
    int intZeros = 0, fracZeros = 0, fracAll = 0;
    bool seenPoint = false, group = false;
    for (int i = 0; i < int(pieces.size()); ++i) {
        const Piece& p = pieces[i];
        if (!p.placeholder) continue;
        if (p.c == u'.') seenPoint = true;
        else if (p.c == u',') group = group || !seenPoint;
        else {
            if (seenPoint) {
                ++fracAll;
                if (p.c == u'0') fracZeros = fracAll;
            } else if (p.c == u'0') {
                ++intZeros;
            }
        }
    }
    const double rounded = roundHalfAway(std::fabs(value), fracAll);
    QString digits = QString::number(rounded, 'f', fracAll);
    QString intDigits = digits.section(u'.', 0, 0);
    QString fracDigits = digits.section(u'.', 1);
    // A lone 0 integer part is dropped so that #.## writes 0.5 as .5. The padding below restores
    // zeros where the pattern asks for them, as 0.00 does.
    if (intDigits == u"0") intDigits.clear();
    while (intDigits.size() < intZeros) intDigits.prepend(u'0');
    while (fracDigits.size() > fracZeros && fracDigits.endsWith(u'0')) fracDigits.chop(1);
    if (group) intDigits = grouped(intDigits);

    // Integer digits fill their placeholders from the right, so that literals between them
    // stay in place (000-0000); the leftmost placeholder takes whatever digits remain. With digit
    // grouping the digits are written in one piece at the first placeholder.
    int pointAt = int(pieces.size());
    // pointAt is the first point placeholder, or the end when there is none, so that every
    // placeholder then counts as an integer one.
    for (int i = 0; i < int(pieces.size()); ++i)
        if (pieces[i].placeholder && pieces[i].c == u'.') {
            pointAt = i;
            break;
        }
    std::vector<QString> assigned(pieces.size());
    std::vector<int> integerSlots;
    // Commas are not slots; they only switch grouping on.
    for (int i = 0; i < pointAt; ++i)
        if (pieces[i].placeholder && pieces[i].c != u',') integerSlots.push_back(i);
    if (!integerSlots.empty()) {
        if (group) {
            assigned[size_t(integerSlots.front())] = intDigits;
        } else {
            qsizetype left = intDigits.size();
            // Walking the slots from the right, each takes one digit from the right of the number,
            // and the first slot takes what is left. 000-0000 with 1234567 puts 7 down to 2 into
            // the last six slots and 1 into the first, giving 123-4567. With fewer digits than
            // slots, the left slots stay empty.
            for (size_t k = integerSlots.size(); k-- > 1;)
                if (left > 0) assigned[size_t(integerSlots[k])] = intDigits[--left];
            assigned[size_t(integerSlots.front())] = intDigits.left(left);
        }
    }
    QString out;
    qsizetype fracAt = 0;
    for (int i = 0; i < int(pieces.size()); ++i) {
        const Piece& p = pieces[i];
        if (!p.placeholder) {
            // The exponent's sign is - when it is negative, + only under E+, and otherwise
            // nothing. Its digits are padded with zeros to the placeholder count, so E+00 writes 4
            // as +04.
            if (p.literal == u"\x01") {
                const QString sign = exponent < 0 ? QStringLiteral("-") : exponentSign == u"+" ? QStringLiteral("+") : QString();
                out += QStringLiteral("E") + sign + QStringLiteral("%1").arg(std::abs(exponent), exponentDigits, 10, QLatin1Char('0'));
            } else {
                out += p.literal;
            }
        } else if (i < pointAt) {
            out += assigned[size_t(i)];
        } else if (i == pointAt) {
            // The point appears only when fraction digits follow it: #.## writes 3 as 3.
            if (!fracDigits.isEmpty()) out += u'.';
        } else if (p.c != u',' && fracAt < fracDigits.size()) {
            // Fraction digits fill the fraction placeholders from left to right. Commas after the
            // point, and placeholders beyond the digits, write nothing.
            out += fracDigits[fracAt++];
        }
    }
    // Without integer placeholders, as in .00, the integer digits still appear, at the front: 12.5
    // gives 12.50.
    if (integerSlots.empty() && !intDigits.isEmpty()) out.prepend(intDigits);
    return out;
}

}  // namespace

// A named date format counts at once. Otherwise the first unquoted date letter or digit
// placeholder decides: a date letter first means a date pattern, and 0 or # first means a number
// pattern. A pattern with neither is not a date format.
bool isDateFormat(const QString& format) {
    static const QStringList kNamed = {"general date", "long date", "medium date", "short date",
                                       "long time", "medium time", "short time"};
    if (kNamed.contains(format.trimmed().toLower())) return true;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        const QChar l = c.toLower();
        if (l == u'y' || l == u'd' || l == u'h' || l == u'n' || l == u's' || l == u'm' || l == u'q' || l == u'w') return true;
        if (c == u'0' || c == u'#') return false;
    }
    return false;
}

// Tries these in order: the empty format and General Number, the named formats, a date pattern,
// and last the number sections. An infinite or NaN value is the overflow error before any of them.
Result<QString> formatNumber(double value, mdb::TypeCode type, const QString& format) {
    if (!std::isfinite(value)) return overflow();
    const QString named = format.trimmed().toLower();
    // An empty format writes a Date as a general date, a Boolean as True or False, and other
    // numbers with their type's significant digits.
    if (format.isEmpty() || named == u"general number") {
        if (type == mdb::dbDate) return generalDate(value);
        if (type == mdb::dbBoolean) return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return numberText(value, significantDigits(type));
    }
    if (named == u"general date") return generalDate(value);
    if (named == u"long date") return dateFormat(value, QStringLiteral("dddddd"));
    if (named == u"medium date") return dateFormat(value, QStringLiteral("yy/mm/dd"));
    if (named == u"short date") return dateFormat(value, QStringLiteral("yyyy/mm/dd"));
    if (named == u"long time") return dateFormat(value, QStringLiteral("h:nn:ss"));
    if (named == u"medium time") return dateFormat(value, QStringLiteral("hh:nn AM/PM"));
    if (named == u"short time") return dateFormat(value, QStringLiteral("hh:nn"));
    // No decimals, with grouping, and the yen sign after the minus: -1234.5 rounds away to
    // -¥1,235.
    if (named == u"currency") return (value < 0 ? QStringLiteral("-¥") : QStringLiteral("¥")) + fixed(std::fabs(value), 0, true);
    if (named == u"fixed") return fixed(value, 2, false);
    if (named == u"standard") return fixed(value, 2, true);
    if (named == u"percent") {
        // Checked on the product, because a finite value can overflow when multiplied by 100.
        if (!std::isfinite(value * 100)) return overflow();
        return fixed(value * 100, 2, false) + u'%';
    }
    if (named == u"scientific") return numberSection(value, QStringLiteral("0.00E+00"));
    if (named == u"yes/no") return value != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (named == u"true/false") return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (named == u"on/off") return value != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    if (isDateFormat(format)) return dateFormat(value, format);
    const QStringList parts = sections(format);
    // A negative value with a non-empty second section is written there as its magnitude with no
    // minus added, so (0) gives (5) for -5. A zero uses a non-empty third section.
    if (value < 0 && parts.size() > 1 && !parts[1].isEmpty()) return numberSection(-value, parts[1]);
    if (value == 0 && parts.size() > 2 && !parts[2].isEmpty()) return numberSection(0, parts[2]);
    const Result<QString> out = numberSection(std::fabs(value), parts[0]);
    if (!out) return out;
    // The first section gets the magnitude. A minus is added only when the value does not round to
    // zero at ten decimals, so -1e-11 shows without a sign.
    return value < 0 && roundHalfAway(std::fabs(value), 10) != 0 ? u'-' + *out : *out;
}

QString formatText(const QString& text, const QString& format) {
    // < is checked first, so a format holding both gives lower case; every other format character
    // is ignored.
    if (format.contains(u'<')) return text.toLower();
    if (format.contains(u'>')) return text.toUpper();
    return text;
}

}  // namespace tolvik::engine

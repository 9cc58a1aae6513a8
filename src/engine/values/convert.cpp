// The engine's conversions between values and text.

#include "convert.h"

#include "common/number_text.h"

#include <cfenv>
#include <cmath>

namespace tolvik::engine {

int significantDigits(mdb::TypeCode type) { return type == mdb::dbSingle ? kSingleDigits : kDoubleDigits; }

std::optional<double> textToNumber(const QString& raw) {
    QString text = raw.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || text.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qlonglong n = text.mid(2).toLongLong(&ok, text[1].toUpper() == u'H' ? 16 : 8);
        if (!ok) return std::nullopt;
        return double(n);
    }
    text.remove(u',');
    bool ok = false;
    const double d = text.toDouble(&ok);
    // A number beyond a Double reads as its infinity, which every reader reports as an
    // overflow; the words inf and nan are no numbers.
    if (!ok && std::isinf(d)) return d;
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<double> val(const QString& raw) {
    QString text;
    for (QChar c : raw)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') text += c;
    if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || text.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const int base = text[1].toUpper() == u'H' ? 16 : 8;
        qsizetype end = 2;
        for (bool digit = true; digit && end < text.size(); end += digit ? 1 : 0)
            QString(text[end]).toInt(&digit, base);
        const QString digits = text.mid(2, end - 2);
        if (digits.isEmpty()) return 0.0;
        bool ok = false;
        const qlonglong n = digits.toLongLong(&ok, base);
        if (!ok) return std::nullopt;
        return double(n);
    }
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80) ++i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80) ++i;
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
        if (j < text.size() && text[j].isDigit()) {
            while (j < text.size() && text[j].isDigit()) ++j;
            text[i] = u'e';
            i = j;
        }
    }
    bool ok = false;
    const double d = text.left(i).toDouble(&ok);
    if (!std::isfinite(d)) return std::nullopt;
    return ok ? d : 0.0;
}

double roundHalfEven(double value) {
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(mode);
    return r;
}

double roundHalfEven(double value, int decimals) {
    if (decimals <= 0) return roundHalfEven(value);
    const double scale = std::pow(10.0, decimals);
    // A product such as 2.675 * 100 that lands a hair off .5 is taken as the .5 it stands for.
    // A value too large for that to be done in a double has no fraction to round anyway.
    const double nearest = std::round(value * scale * 1e6) / 1e6;
    if (!std::isfinite(nearest)) return value;
    return roundHalfEven(nearest) / scale;
}

}  // namespace tolvik::engine

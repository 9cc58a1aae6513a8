// Case folding of UTF-8 text.

#include "text_fold.h"

#include <QChar>

#include <algorithm>

namespace tolvik::engine {

namespace {

char32_t fold(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Kana and ideographs have no case; they are most of the non-ASCII text compared here.
    if (c >= 0x3000 && c < 0xFF00) return c;
    return QChar::toCaseFolded(c);
}

// Decodes one code point at p (p < end) and advances p.
char32_t decode(const unsigned char*& p, const unsigned char* end) {
    const unsigned char c = *p++;
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
    if (extra == 0) return c;
    const unsigned char* start = p;
    for (; extra > 0; --extra) {
        if (p >= end || (*p & 0xC0) != 0x80) {
            p = start;
            return c;
        }
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

}  // namespace

void foldUtf8(const unsigned char* text, size_t bytes, std::u32string& out) {
    out.clear();
    const unsigned char* p = text;
    const unsigned char* end = text + bytes;
    while (p < end) out.push_back(fold(decode(p, end)));
}

char32_t foldCodePoint(char32_t c) { return fold(c); }

void foldText(QStringView text, std::u32string& out) {
    out.clear();
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const auto length = size_t(text.size());
    for (size_t i = 0; i < length; ++i) {
        char32_t c = units[i];
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(units[i + 1])) {
                c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
            } else {
                // A lone surrogate has no UTF-8 form of its own: the text is read as it is written.
                const QByteArray utf8 = text.toUtf8();
                foldUtf8(reinterpret_cast<const unsigned char*>(utf8.constData()), size_t(utf8.size()), out);
                return;
            }
        }
        out.push_back(fold(c));
    }
}

void appendFoldedUtf8(const unsigned char* text, size_t bytes, std::string& out) {
    const unsigned char* p = text;
    const unsigned char* end = text + bytes;
    while (p < end) {
        // Every character is written anew from its code point, as compareFolded sees it (an
        // invalid byte included), so that equal keys and equal texts are one and the same.
        const char32_t f = fold(decode(p, end));
        if (f < 0x80) {
            out += char(f);
        } else if (f < 0x800) {
            out += char(0xC0 | (f >> 6));
            out += char(0x80 | (f & 0x3F));
        } else if (f < 0x10000) {
            out += char(0xE0 | (f >> 12));
            out += char(0x80 | ((f >> 6) & 0x3F));
            out += char(0x80 | (f & 0x3F));
        } else {
            out += char(0xF0 | (f >> 18));
            out += char(0x80 | ((f >> 12) & 0x3F));
            out += char(0x80 | ((f >> 6) & 0x3F));
            out += char(0x80 | (f & 0x3F));
        }
    }
}

int compareFolded(const unsigned char* a, size_t an, const unsigned char* b, size_t bn) {
    // Equal bytes are equal text: skip them, back to the start of the character they end in,
    // and compare case-folded characters only from the first difference on.
    const size_t n = std::min(an, bn);
    size_t same = 0;
    while (same < n && a[same] == b[same]) ++same;
    if (same == an && same == bn) return 0;
    // The texts agree up to `same`: a continuation byte there, in either, is mid-character.
    auto midCharacter = [&](size_t i) { return (i < an && (a[i] & 0xC0) == 0x80) || (i < bn && (b[i] & 0xC0) == 0x80); };
    while (same > 0 && midCharacter(same)) --same;
    const unsigned char* pa = a + same;
    const unsigned char* pb = b + same;
    const unsigned char* ea = a + an;
    const unsigned char* eb = b + bn;
    while (pa < ea && pb < eb) {
        const char32_t ca = decode(pa, ea);
        const char32_t cb = decode(pb, eb);
        if (ca == cb) continue;
        const char32_t fa = fold(ca), fb = fold(cb);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    if (pa < ea) return 1;
    if (pb < eb) return -1;
    return 0;
}

}  // namespace tolvik::engine

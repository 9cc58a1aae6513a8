// The CP932 table, filled from CodePage's conversion of each unit on its own.

#include "cp932_table.h"

#include "common/codepage.h"

namespace tolvik {

const Cp932Table& Cp932Table::instance() {
    static const Cp932Table table;
    return table;
}

Cp932Table::Cp932Table() {
    CodePage& page = CodePage::cp932();
    for (uint32_t unit = 0; unit < 0x10000; ++unit) {
        const QChar c(static_cast<char16_t>(unit));
        // Surrogates are no characters on their own: append() deals with them as encode() does.
        if (c.isSurrogate()) continue;
        const EncodedText encoded = page.encode(QStringView(&c, 1));
        if (encoded.replaced > 0 || encoded.bytes.isEmpty() || encoded.bytes.size() > 2) continue;
        const auto first = static_cast<unsigned char>(encoded.bytes[0]);
        if (encoded.bytes.size() == 1) {
            bytes_[unit] = first;
        } else {
            bytes_[unit] = static_cast<uint16_t>(first << 8 | static_cast<unsigned char>(encoded.bytes[1]));
        }
        length_[unit] = static_cast<uint8_t>(encoded.bytes.size());
    }
}

int Cp932Table::append(QStringView text, QByteArray& out) const {
    const qsizetype start = out.size();
    out.resize(start + text.size() * 2);
    int replaced = 0;
    out.truncate(write(text, out.data() + start, replaced) - out.data());
    return replaced;
}

char* Cp932Table::write(QStringView text, char* to, int& replaced) const {
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    while (unit != end) {
        const char16_t u = *unit++;
        if (u < 0x80 && length_[u] == 1 && bytes_[u] == u) {
            *to++ = static_cast<char>(u);
            continue;
        }
        if (QChar::isSurrogate(u)) {
            // A high surrogate takes the unit after it along, paired or not: one "?" for both.
            if (QChar::isHighSurrogate(u) && unit != end) ++unit;
            *to++ = '?';
            ++replaced;
            continue;
        }
        switch (length_[u]) {
        case 0:
            *to++ = '?';
            ++replaced;
            break;
        case 1:
            *to++ = static_cast<char>(bytes_[u]);
            break;
        default:
            *to++ = static_cast<char>(bytes_[u] >> 8);
            *to++ = static_cast<char>(bytes_[u] & 0xFF);
        }
    }
    return to;
}

}  // namespace tolvik

// UTF-8 to UTF-16 and the compressed text form.

#include "format/text.h"

#include <algorithm>

namespace mkmdb::format {

std::optional<std::u16string> toUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        int extra = 0;
        char32_t c = 0;
        // The lead byte sets the sequence length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three
        // and 11110xxx four. A stray continuation byte or a byte of 0xF8 or above is rejected.
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // Rejects a sequence cut off by the end of the input. For example, a two-byte lead at the
        // last index gives i + 1 == size.
        if (i + extra >= utf8.size())
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = c << 6 | (next & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 a two-byte form needs),
        // surrogate code points, and anything above U+10FFFF.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        // Characters above the BMP become a surrogate pair. For example, U+1F600 leaves 0xF600,
        // giving 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
        i += extra + 1;
    }
    return out;
}

ByteBuffer encodeText(const std::u16string& text, bool compress)
{
    ByteBuffer out;
    // U+0000 also rules out compression, and an empty text gives an empty buffer.
    const bool oneByte = std::all_of(text.begin(), text.end(),
                                     [](char16_t c) { return c >= 0x01 && c <= 0xFF; });
    if (compress && oneByte && !text.empty()) {
        out.reserve(text.size() + 2);
        out.push_back(0xFF);
        out.push_back(0xFE);
        for (char16_t c : text)
            out.push_back(uint8_t(c));
        return out;
    }
    out.reserve(text.size() * 2);
    for (char16_t c : text)
        append16(out, c);
    return out;
}

void appendName(ByteBuffer& out, const std::u16string& name)
{
    // The length is in bytes, two per UTF-16 unit, so a surrogate pair counts 4.
    append16(out, uint16_t(name.size() * 2));
    for (char16_t c : name)
        append16(out, c);
}

}  // namespace mkmdb::format

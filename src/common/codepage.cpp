// Text to and from a code page through iconv, CP932 with the Windows mapping.

#include "codepage.h"

#include <cerrno>

namespace tolvik {

namespace {

// Lets encode and decode skip iconv when every character is below 0x80, where the bytes equal the
// characters.
bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

bool isAscii(QByteArrayView bytes) {
    for (char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80) return false;
    return true;
}

}  // namespace

CodePage::CodePage(const char* iconvName)
    : toBytes_(iconv_open(iconvName, "UTF-16LE")), toText_(iconv_open("UTF-16LE", iconvName)) {
    Q_ASSERT(toBytes_ != reinterpret_cast<iconv_t>(-1));
    Q_ASSERT(toText_ != reinterpret_cast<iconv_t>(-1));
}

CodePage::~CodePage() {
    iconv_close(toBytes_);
    iconv_close(toText_);
}

CodePage& CodePage::cp932() {
    // An iconv descriptor keeps its state between calls: each thread converts with its own.
    static thread_local CodePage page("CP932");
    return page;
}

EncodedText CodePage::encode(QStringView text) {
    EncodedText out;
    // ASCII text has the same bytes in Latin-1 and in the code page.
    if (isAscii(text)) {
        out.bytes = text.toLatin1();
        return out;
    }
    // Resets any shift state left over from an earlier call on this thread.
    iconv(toBytes_, nullptr, nullptr, nullptr, nullptr);
    auto* in = reinterpret_cast<char*>(const_cast<QChar*>(text.data()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    // Starts at two bytes a unit plus a margin; E2BIG grows the buffer when that is not enough.
    out.bytes.resize(text.size() * 2 + 8);
    char* dst = out.bytes.data();
    size_t dstLeft = static_cast<size_t>(out.bytes.size());
    while (inLeft > 0) {
        // A result other than -1 means every input byte was converted.
        if (iconv(toBytes_, &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            // The write position is kept as an offset because resizing may move the buffer.
            const auto used = dst - out.bytes.data();
            out.bytes.resize(out.bytes.size() * 2);
            dst = out.bytes.data() + used;
            dstLeft = static_cast<size_t>(out.bytes.size() - used);
            continue;
        }
        // EILSEQ (no such character in the code page) or EINVAL (a lone surrogate at the end).
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(in[0]) |
                                                    (static_cast<unsigned char>(in[1]) << 8));
        // A high surrogate followed by another unit is skipped together with it, so "😀" becomes
        // one "?"; a lone unit skips only its own two bytes.
        const bool pair = QChar::isHighSurrogate(unit) && inLeft >= 4;
        const size_t skip = pair ? 4 : 2;
        in += skip;
        inLeft -= skip;
        // Makes sure there is room for the "?" written below.
        if (dstLeft < 1) {
            const auto used = dst - out.bytes.data();
            out.bytes.resize(out.bytes.size() * 2);
            dst = out.bytes.data() + used;
            dstLeft = static_cast<size_t>(out.bytes.size() - used);
        }
        *dst++ = '?';
        --dstLeft;
        ++out.replaced;
    }
    out.bytes.truncate(static_cast<qsizetype>(dst - out.bytes.data()));
    return out;
}

QString CodePage::decode(QByteArrayView bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), bytes.size());
    iconv(toText_, nullptr, nullptr, nullptr, nullptr);
    // One unit per input byte is enough for CP932, where one or two bytes make one character;
    // E2BIG grows it otherwise.
    QString out(bytes.size(), Qt::Uninitialized);
    auto* in = const_cast<char*>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    auto* dst = reinterpret_cast<char*>(out.data());
    // iconv counts in bytes, two for each UTF-16 unit.
    size_t dstLeft = static_cast<size_t>(out.size()) * 2;
    while (inLeft > 0) {
        if (iconv(toText_, &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            const auto used = dst - reinterpret_cast<char*>(out.data());
            out.resize(out.size() * 2);
            dst = reinterpret_cast<char*>(out.data()) + used;
            dstLeft = static_cast<size_t>(out.size()) * 2 - static_cast<size_t>(used);
            continue;
        }
        // One byte that does not start a valid character: mark it and go on with the next.
        ++in;
        --inLeft;
        if (dstLeft < 2) {
            const auto used = dst - reinterpret_cast<char*>(out.data());
            out.resize(out.size() * 2 + 2);
            dst = reinterpret_cast<char*>(out.data()) + used;
            dstLeft = static_cast<size_t>(out.size()) * 2 - static_cast<size_t>(used);
        }
        const char16_t replacement = 0xFFFD;
        // The low byte goes first, to match the UTF-16LE output.
        dst[0] = static_cast<char>(replacement & 0xFF);
        dst[1] = static_cast<char>(replacement >> 8);
        dst += 2;
        dstLeft -= 2;
    }
    // The byte count written is halved to give the number of units.
    out.truncate(static_cast<qsizetype>((dst - reinterpret_cast<char*>(out.data())) / 2));
    return out;
}

bool CodePage::isDoubleByte(QChar c) {
    // A character the code page cannot hold is written as one "?" byte, so it counts as
    // single-byte.
    if (c.unicode() < 0x80) return false;
    return encode(QStringView(&c, 1)).bytes.size() >= 2;
}

}  // namespace tolvik

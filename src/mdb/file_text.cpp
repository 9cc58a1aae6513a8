// Decoding text as the Jet 4 and ACE formats store it.

#include "file_text.h"

namespace tolvik::mdb {

QString decodeUnicodeText(const unsigned char* bytes, int length) {
    // The FF FE marker selects the compressed form. Decoding starts in one-byte mode, and each
    // zero byte toggles the mode. For example, FF FE 41 00 42 30 decodes to 'A' and then U+3042.
    if (length >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe) {
        // Each input byte yields at most one character, so length - 2 is an upper bound. The
        // truncate below trims the string to the count actually written.
        QString text(length - 2, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        qsizetype count = 0;
        bool compressed = true;
        int i = 2;
        while (i < length) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                out[count++] = bytes[i++];
            } else if (i + 1 < length) {
                out[count++] = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
                i += 2;
            } else {
                // A lone byte left in two-byte mode is dropped.
                break;
            }
        }
        text.truncate(count);
        return text;
    }
    // Plain UTF-16LE. A trailing odd byte is ignored.
    QString text(length / 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (int i = 0; i + 1 < length; i += 2)
        out[i / 2] = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return text;
}

}  // namespace tolvik::mdb

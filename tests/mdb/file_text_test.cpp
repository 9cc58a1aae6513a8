/*
 * Feeds decodeUnicodeText byte strings and checks the text it returns, for plain UTF-16LE, for the
 * compressed form that opens with a two-byte marker, and for cut or empty input.
 */
#include "mdb/file_text.h"

#include <gtest/gtest.h>

using tolvik::mdb::decodeUnicodeText;

namespace {

// The cases fix the rules. After the marker each byte is one character until a zero byte switches
// to two-byte units, and the next zero switches back. A trailing odd byte or a cut unit is
// dropped.
TEST(UnicodeText, ReadsPlainAndCompressedForms) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain UTF-16LE", QByteArray("a\0B\x30", 4), QStringLiteral("aあ")},
        {"compressed", QByteArray("\xff\xfe" "abc", 5), QStringLiteral("abc")},
        {"compressed with a two-byte run", QByteArray("\xff\xfe" "ab\0\x42\x30\x44\x30\0c", 11), QStringLiteral("abあいc")},
        {"ending in a two-byte run", QByteArray("\xff\xfe\0\x42\x30", 5), QStringLiteral("あ")},
        {"a cut two-byte run", QByteArray("\xff\xfe" "a\0\x42", 5), QStringLiteral("a")},
        {"an odd plain length", QByteArray("a\0b", 3), QStringLiteral("a")},
        {"only the marker", QByteArray("\xff\xfe", 2), QString()},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        // The decoder takes unsigned bytes and an int length, so the QByteArray's data and size
        // are cast.
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.constData());
        EXPECT_EQ(decodeUnicodeText(bytes, static_cast<int>(c.bytes.size())), c.text) << c.what;
    }
}

}  // namespace

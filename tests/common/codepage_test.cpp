/*
 * Tests the CP932 code page in both directions. A parameterised table pairs strings with their
 * exact bytes, covering ASCII, full-width, half-width katakana and the extended characters.
 * Encoding must give those bytes with no replacements, and decoding must give the text back. The
 * separate tests cover "?" replacement when encoding, U+FFFD when decoding bad bytes, and the
 * double-byte test.
 */
#include "common/codepage.h"

#include <gtest/gtest.h>

using tolvik::CodePage;

namespace {

struct RoundTrip {
    const char* name;
    QString text;
    QByteArray bytes;
};

// This lets gtest print a case by its name instead of dumping the whole struct.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class CodePageRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(CodePageRoundTrip, EncodesToExactBytesAndBack) {
    const RoundTrip& c = GetParam();
    auto encoded = CodePage::cp932().encode(c.text);
    EXPECT_EQ(encoded.bytes.toHex(), c.bytes.toHex());
    EXPECT_EQ(encoded.replaced, 0);
    EXPECT_EQ(CodePage::cp932().decode(c.bytes), c.text);
}

// The lambda names each instance after the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Cp932, CodePageRoundTrip,
    testing::Values(
        RoundTrip{"ascii", QStringLiteral("abc,123"), QByteArray("abc,123")},
        RoundTrip{"fullwidth", QStringLiteral("受注ＤＢ"), QByteArray::fromHex("8ef3928d82638261")},
        RoundTrip{"halfwidth_katakana", QStringLiteral("ｶﾀｶﾅ"), QByteArray::fromHex("b6c0b6c5")},
        RoundTrip{"nec_circled_one", QStringLiteral("①"), QByteArray::fromHex("8740")},
        RoundTrip{"nec_kabushiki", QStringLiteral("㈱"), QByteArray::fromHex("878a")},
        RoundTrip{"ibm_taka", QStringLiteral("髙"), QByteArray::fromHex("fbfc")},
        RoundTrip{"backslash_at_yen_position", QStringLiteral("C:\\tmp"), QByteArray("C:\\tmp")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, CountsAndReplacesCharactersItCannotHold) {
    // The emoji, a surrogate pair, and é each become one "?", so the count is 2 and not 3.
    auto encoded = CodePage::cp932().encode(QStringLiteral("a😀b\u00e9"));
    EXPECT_EQ(encoded.bytes, QByteArray("a?b?"));
    EXPECT_EQ(encoded.replaced, 2);
}

TEST(CodePage, InvalidBytesBecomeReplacementCharacterAndReadingGoesOn) {
    // 0x81 0x20 is a lead byte followed by an invalid trail; 0xFF is never valid.
    const QString text = CodePage::cp932().decode(QByteArray::fromHex("41812042ff43"));
    // Only the ends and the presence of U+FFFD are checked, not how many replacements were made.
    EXPECT_EQ(text.front(), QChar('A'));
    EXPECT_TRUE(text.contains(QChar(0xFFFD)));
    EXPECT_TRUE(text.endsWith(QChar('C')));
}

TEST(CodePage, LeadByteCutOffAtTheEndIsReplaced) {
    // 0x82 is a lead byte with no trail byte after it.
    EXPECT_EQ(CodePage::cp932().decode(QByteArray::fromHex("4182")), QStringLiteral("A\uFFFD"));
}

TEST(CodePage, TellsDoubleByteCharacters) {
    EXPECT_TRUE(CodePage::cp932().isDoubleByte(QChar(0x53D7)));   // 受
    // Half-width katakana is one byte in CP932, so ｶ is not double-byte.
    EXPECT_FALSE(CodePage::cp932().isDoubleByte(QChar(0xFF76)));  // ｶ
    EXPECT_FALSE(CodePage::cp932().isDoubleByte(QChar('a')));
}

}  // namespace

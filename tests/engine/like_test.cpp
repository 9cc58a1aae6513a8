/*
 * Tests the Like matcher and the folded text comparison that sits beside it. A parameterised suite
 * checks whole-value matches through LikePattern::matches, one pattern and text per case. TextFold
 * requires foldText on the UTF-16 form and foldUtf8 on the UTF-8 form to yield the same code
 * points. The TextOrder tests check compareFolded's ordering and require appendFoldedUtf8 keys to
 * be equal exactly when compareFolded returns zero.
 */
#include "engine/values/like.h"
#include "engine/values/text_fold.h"

#include <gtest/gtest.h>

namespace tolvik::engine {
namespace {

// One case: a Like pattern, the text it is tried on, and whether the whole text must match.
struct LikeCase {
    const char* pattern;
    const char* text;
    bool matches;
};

// Prints "pattern ~ text" so a failing parameter shows which case it was.
void PrintTo(const LikeCase& c, std::ostream* os) { *os << c.pattern << " ~ " << c.text; }

class Like : public ::testing::TestWithParam<LikeCase> {};

TEST_P(Like, MatchesTheWholeValueWithoutRegardToCase) {
    const LikePattern p(QString::fromUtf8(GetParam().pattern));
    EXPECT_EQ(p.matches(QString::fromUtf8(GetParam().text)), GetParam().matches);
}

// The cases pin the grammar: * spans any run, even an empty one; ? is exactly one character, a
// kanji included; # is one digit; brackets hold a set or range, and ! negates it. Brackets make *,
// ? and # literal, a lone "[" at the end is literal, and % and _ are plain characters. The
// many-star case must fail on a long run of a's without backtracking forever. Full-width and
// accented letters still match across case.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Like,
    ::testing::Values(LikeCase{"abc", "ABC", true}, LikeCase{"abc", "abcd", false}, LikeCase{"a*", "a", true},
                      LikeCase{"*", "", true}, LikeCase{"a*c", "abbbc", true}, LikeCase{"a*c", "abbbcd", false},
                      LikeCase{"*商事*", "山田商事株式会社", true}, LikeCase{"*商事", "山田商事株式会社", false},
                      LikeCase{"a?c", "abc", true}, LikeCase{"a?c", "ac", false}, LikeCase{"?", "山", true},
                      LikeCase{"#", "5", true}, LikeCase{"#", "a", false}, LikeCase{"##-#", "12-3", true},
                      LikeCase{"[abc]x", "Bx", true}, LikeCase{"[a-c]", "d", false}, LikeCase{"[!a-c]", "d", true},
                      LikeCase{"[!a-c]", "B", false}, LikeCase{"[*]", "*", true}, LikeCase{"[?]a", "xa", false},
                      LikeCase{"[#]", "#", true}, LikeCase{"a[", "a[", true}, LikeCase{"100%", "100%", true},
                      LikeCase{"100%", "1000", false}, LikeCase{"a_c", "abc", false}, LikeCase{"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
                      LikeCase{"ＡＢ*", "ａｂｃ", true}, LikeCase{"Ä*", "äpfel", true}));

// Values are folded from their UTF-16 form, patterns and SQLite's values from UTF-8: both must
// give the same code points, whatever the text holds.
TEST(TextFold, TheUtf16FormFoldsAsTheUtf8Form) {
    // The texts cover empty input, embedded NULs, surrogate pairs, and unpaired surrogates at the
    // start, at the end, in reversed order and after a pair. Only agreement between the two routes
    // is required, not a particular result.
    const QString texts[] = {QString(),
                             QStringLiteral("Abc xyZ 123"),
                             QStringLiteral("山田ﾔﾏﾀﾞＡＢｃ"),
                             QStringLiteral("ÄÖÜß ΣΑΣ Ωμέγα КИРИЛЛИЦА"),
                             QString(QChar(0x212A)) + QStringLiteral("elvin"),
                             QStringLiteral("😀𝐀𠮷"),
                             QString(QChar(0)) + QStringLiteral("a") + QChar(0),
                             QString(QChar(0xD83D)) + QStringLiteral("lone high"),
                             QStringLiteral("lone low") + QChar(0xDE00),
                             QString(QChar(0xDE00)) + QChar(0xD83D),
                             QStringLiteral("a😀") + QChar(0xD83D)};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        std::u32string fromUtf16, fromUtf8;
        foldText(text, fromUtf16);
        const QByteArray utf8 = text.toUtf8();
        foldUtf8(reinterpret_cast<const unsigned char*>(utf8.constData()), size_t(utf8.size()), fromUtf8);
        EXPECT_EQ(fromUtf16, fromUtf8);
    }
}

TEST(TextOrder, IgnoresCaseAndOrdersByCharacter) {
    auto cmp = [](const char* a, const char* b) {
        // Lengths come from strlen, so every input here must be free of NUL bytes.
        return compareFolded(reinterpret_cast<const unsigned char*>(a), strlen(a), reinterpret_cast<const unsigned char*>(b),
                             strlen(b));
    };
    EXPECT_EQ(cmp("abc", "ABC"), 0);
    EXPECT_EQ(cmp("ÄBC", "äbc"), 0);
    EXPECT_LT(cmp("abc", "ABD"), 0);
    // A shorter text that is a prefix of the other sorts first.
    EXPECT_LT(cmp("ab", "ABC"), 0);
    EXPECT_GT(cmp("b", "A"), 0);
    // U+5C71 is below U+9234, which fits the test's name: characters are ordered by code point
    // once case is folded.
    EXPECT_LT(cmp("山田", "鈴木"), 0);
    EXPECT_EQ(cmp("", ""), 0);
    EXPECT_LT(cmp("", "a"), 0);
}

TEST(TextOrder, FoldedKeysAreEqualExactlyWhenTheTextsCompareEqual) {
    // Besides case and width pairs and the Kelvin sign, the list holds malformed UTF-8: a lone
    // lead byte, the same lead completed into a two-byte sequence, and a three-byte sequence cut
    // short after "a".
    const char* texts[] = {"abc", "ABC", "aBd", "ÄBC", "äbc", "ＡＢ", "ａｂ", "山田", "ﾔﾏﾀﾞ", "K", "\xE2\x84\xAA" /* KELVIN SIGN */,
                           "ß", "\xC3" /* a lone lead byte */, "\xC3\x83", "", "a\xE3\x81"};
    // Every ordered pair is tried, each text with itself included, so both argument orders are
    // checked.
    for (const char* a : texts)
        for (const char* b : texts) {
            std::string keyA, keyB;
            appendFoldedUtf8(reinterpret_cast<const unsigned char*>(a), strlen(a), keyA);
            appendFoldedUtf8(reinterpret_cast<const unsigned char*>(b), strlen(b), keyB);
            const int c = compareFolded(reinterpret_cast<const unsigned char*>(a), strlen(a),
                                        reinterpret_cast<const unsigned char*>(b), strlen(b));
            EXPECT_EQ(keyA == keyB, c == 0) << a << " / " << b;
        }
}

}  // namespace
}  // namespace tolvik::engine

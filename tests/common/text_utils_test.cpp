/*
 * Checks the string helpers. They filter typed keys by input mode, cut at a NUL, and count and cut
 * text in CP932 bytes. They also check number and half-width input, and read and reformat dates,
 * including Japanese era years. Most tests run a table of cases and name the input on failure.
 */
#include "common/text_utils.h"

#include <gtest/gtest.h>

namespace {

using namespace tolvik;

// One typing case: each character of typed goes through the filter in turn, and the kept ones
// build entered.
struct KeyCase {
    int mode;
    QString typed;  // every character typed in turn
    QString entered;
};

TEST(StrKeyFilter, LetsThroughOnlyWhatTheModeAllows) {
    // Mode 0 passes digits only; 1 adds '-', 2 adds '.', and 3 adds both. Mode 4 passes letters,
    // raised to upper case, and digits; 5 adds '-', '(', '&', '.' and '+'. Mode 6 adds '/', 7 adds
    // ',', and 8 adds ',' and '-'. Modes 9 and -1 let no printable key through, and full-width and
    // double-byte characters never pass.
    const KeyCase cases[] = {
        {0, QStringLiteral("0123456789"), QStringLiteral("0123456789")},
        {0, QStringLiteral("a-.,/+Z"), QString()},
        {0, QStringLiteral("１２"), QString()},   // full-width digits
        {0, QStringLiteral("ｱ受"), QString()},    // half-width katakana, double-byte
        {1, QStringLiteral("-1.2,"), QStringLiteral("-12")},
        {2, QStringLiteral("-1.2,"), QStringLiteral("1.2")},
        {3, QStringLiteral("-1.2,/"), QStringLiteral("-1.2")},
        {4, QStringLiteral("aZ9-."), QStringLiteral("AZ9")},
        {4, QStringLiteral("ａ"), QString()},     // full-width letter
        {5, QStringLiteral("a-(&.+)/,9"), QStringLiteral("A-(&.+9")},
        {6, QStringLiteral("2024/1-5"), QStringLiteral("2024/15")},
        {7, QStringLiteral("1,000.5-"), QStringLiteral("1,0005")},
        {8, QStringLiteral("1,000.5-"), QStringLiteral("1,0005-")},
        {9, QStringLiteral("1a"), QString()},
        {-1, QStringLiteral("1a"), QString()},
    };
    for (const KeyCase& c : cases) {
        QString entered;
        for (QChar typed : c.typed)
            if (const int code = Str_KeyFilter(typed.unicode(), c.mode); code != 0) entered += QChar(code);
        EXPECT_EQ(entered, c.entered) << "mode " << c.mode << " typing " << c.typed.toStdString();
    }
}

TEST(StrKeyFilter, BackspaceAndTabPassAndOtherControlKeysDropInEveryMode) {
    // Modes -1 to 9 cover every mode in the table above.
    for (int mode = -1; mode <= 9; ++mode) {
        EXPECT_EQ(Str_KeyFilter(8, mode), 8) << mode;
        EXPECT_EQ(Str_KeyFilter(9, mode), 9) << mode;
        EXPECT_EQ(Str_KeyFilter(3, mode), 0) << mode;    // Ctrl+C
        EXPECT_EQ(Str_KeyFilter(22, mode), 0) << mode;   // Ctrl+V
        EXPECT_EQ(Str_KeyFilter(0, mode), 0) << mode;
    }
}

TEST(StrCutNul, KeepsTheTextBeforeTheFirstNul) {
    // QStringView with an explicit length keeps the NULs in these texts. Everything from the first
    // NUL on is dropped, so a leading NUL leaves nothing.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/usr/bin/gnumeric"), QStringLiteral("/usr/bin/gnumeric")},
        {QStringView(u"abc\0def", 7).toString(), QStringLiteral("abc")},
        {QStringView(u"\0abc", 4).toString(), QString()},
        {QString(), QString()},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Str_CutNul(text), expected);
}

TEST(StrByteLen, CountsDoubleByteCharactersTwice) {
    // Double-byte CP932 characters count two and half-width katakana one, so 受注Ａ12 is 2+2+2+1+1 =
    // 8. A character CP932 lacks counts as the single byte '?'.
    const std::pair<QString, int> cases[] = {
        {QString(), 0},
        {QStringLiteral("受注Ａ12"), 8},
        {QStringLiteral("ｶﾀｶﾅ"), 4},         // half-width katakana is one byte in CP932
        {QStringLiteral("①㈱髙"), 6},          // NEC and IBM extensions
        {QStringLiteral("é"), 1},             // not in CP932: written as "?"
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(Str_ByteLen(text), bytes) << text.toStdString();
}

TEST(StrCheckHalf, CommaBeforeDoubleByte) {
    // The answer is 0 when every character is one byte and there is no comma, -1 for a double-byte
    // character, and -2 for a comma. The comma wins when both occur, as in 受,.
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("abc ｶﾅ"), 0},
        {QStringLiteral("ab受"), -1},
        {QStringLiteral("a,b"), -2},
        {QStringLiteral("受,"), -2},
        {QString(), 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Str_CheckHalf(text), expected) << text.toStdString();
}

// Shared by the three cutters; start is a byte position read only by Str_MidB.
struct CutCase {
    QString text;
    int start;  // Str_MidB only
    int width;
    QString expected;
};

TEST(StrLeftB, CutsOnCharactersAndPadsAStraddlingOne) {
    // Width counts CP932 bytes. A double-byte character cut in half becomes a blank, so the result
    // fills the width: 'a受注' at 2 bytes is 'a '.
    const CutCase cases[] = {
        {QStringLiteral("abcdef"), 0, 3, QStringLiteral("abc")},
        {QStringLiteral("ab"), 0, 5, QStringLiteral("ab")},
        {QStringLiteral("a受注"), 0, 3, QStringLiteral("a受")},
        {QStringLiteral("a受注"), 0, 2, QStringLiteral("a ")},
        {QStringLiteral("受注"), 0, 1, QStringLiteral(" ")},
        {QStringLiteral("受注"), 0, 0, QString()},
        {QStringLiteral("ｶﾅ受"), 0, 3, QStringLiteral("ｶﾅ ")},
    };
    for (const CutCase& c : cases)
        EXPECT_EQ(Str_LeftB(c.text, c.width), c.expected) << c.text.toStdString() << " " << c.width;
}

TEST(StrRightB, CutsOnCharactersAndPadsAStraddlingOne) {
    // Counts from the end the same way: '受注a' at 2 bytes cuts 注 in half and gives 'a '. A width
    // past the text gives the whole text, and a negative width gives nothing.
    const CutCase cases[] = {
        {QStringLiteral("abcdef"), 0, 3, QStringLiteral("def")},
        {QStringLiteral("受注a"), 0, 3, QStringLiteral("注a")},
        {QStringLiteral("受注a"), 0, 2, QStringLiteral("a ")},
        {QStringLiteral("受注"), 0, 9, QStringLiteral("受注")},
        {QStringLiteral("受注"), 0, -1, QString()},
    };
    for (const CutCase& c : cases)
        EXPECT_EQ(Str_RightB(c.text, c.width), c.expected) << c.text.toStdString() << " " << c.width;
}

TEST(StrMidB, StartsAtTheCharacterHoldingTheBytePosition) {
    // start is a 1-based byte position: 'abcdef' from 2 for 3 bytes is 'bcd', and 0 gives nothing.
    // A start in the second byte of 受 begins at 受, and width then counts from that character. A
    // character straddling the end becomes a blank, and a start past the text gives nothing.
    const CutCase cases[] = {
        {QStringLiteral("abcdef"), 2, 3, QStringLiteral("bcd")},
        {QStringLiteral("a受注b"), 2, 4, QStringLiteral("受注")},
        {QStringLiteral("a受注b"), 3, 4, QStringLiteral("受注")},   // second byte of 受
        {QStringLiteral("a受注b"), 4, 3, QStringLiteral("注b")},
        {QStringLiteral("a受注b"), 1, 2, QStringLiteral("a ")},
        {QStringLiteral("abc"), 4, 2, QString()},
        {QStringLiteral("abc"), 0, 2, QString()},
    };
    for (const CutCase& c : cases)
        EXPECT_EQ(Str_MidB(c.text, c.start, c.width), c.expected)
            << c.text.toStdString() << " " << c.start << " " << c.width;
}

struct NumCase {
    QString text;
    int integerDigits;
    int decimalDigits;
    int expected;
};

TEST(StrCheckNum, DigitCountsThenForm) {
    // The answer is 0 when the form is right and the digits fit, -2 when the integer or decimal
    // part has too many digits, and -1 for any other bad form. Commas and a leading minus are
    // allowed, and a digit must come before the point. Digits are counted first, so '12a.4' with
    // one integer digit gives -2.
    const NumCase cases[] = {
        {QStringLiteral("123.45"), 3, 2, 0},
        {QStringLiteral("1,234"), 4, 0, 0},
        {QStringLiteral("-12"), 2, 0, 0},
        {QStringLiteral("1234"), 3, 2, -2},
        {QStringLiteral("1.234"), 3, 2, -2},
        {QStringLiteral("12a.4"), 1, 2, -2},  // too many digits wins over the stray letter
        {QStringLiteral(".5"), 3, 2, -1},
        {QStringLiteral("-.5"), 3, 2, -1},
        {QStringLiteral("1.2.3"), 3, 2, -1},
        {QStringLiteral("1-2"), 3, 2, -1},
        {QStringLiteral("12a"), 3, 2, -1},
        {QStringLiteral("１２"), 3, 2, -1},
        {QString(), 3, 2, -1},
        {QStringLiteral("-"), 3, 2, -1},
    };
    for (const NumCase& c : cases)
        EXPECT_EQ(Str_CheckNum(c.text, c.integerDigits, c.decimalDigits), c.expected) << c.text.toStdString();
}

struct DateCase {
    QString text;
    int style;
    int answer;
    QString result;
};

TEST(StrDateFmt, ReadsThreeFormsAndWritesEveryStyle) {
    // Dates are read as y/m/d with slashes, as eight digits or as six. A two-digit year from 00 to
    // 29 means 20xx and from 30 to 99 means 19xx. Styles 1 to 6 give two- or four-digit years with
    // slashes, 年月日 or no separator, and 7 gives an era year. Invalid dates, hyphens, missing
    // parts, seven digits and letters answer -1.
    const DateCase cases[] = {
        {QStringLiteral("2024/1/5"), 1, 0, QStringLiteral("24/01/05")},
        {QStringLiteral("2024/1/5"), 2, 0, QStringLiteral("2024/01/05")},
        {QStringLiteral("2024/1/5"), 3, 0, QStringLiteral("24年01月05日")},
        {QStringLiteral("2024/1/5"), 4, 0, QStringLiteral("2024年01月05日")},
        {QStringLiteral("2024/1/5"), 5, 0, QStringLiteral("240105")},
        {QStringLiteral("2024/1/5"), 6, 0, QStringLiteral("20240105")},
        {QStringLiteral("2024/1/5"), 7, 0, QStringLiteral("令和6年01月05日")},
        {QStringLiteral("20240105"), 2, 0, QStringLiteral("2024/01/05")},
        {QStringLiteral("240105"), 2, 0, QStringLiteral("2024/01/05")},
        {QStringLiteral("291231"), 2, 0, QStringLiteral("2029/12/31")},
        {QStringLiteral("300101"), 2, 0, QStringLiteral("1930/01/01")},
        {QStringLiteral("99/12/31"), 6, 0, QStringLiteral("19991231")},
        {QStringLiteral("2024/02/29"), 2, 0, QStringLiteral("2024/02/29")},
        {QStringLiteral("2023/02/29"), 2, -1, QString()},
        {QStringLiteral("20241301"), 2, -1, QString()},
        {QStringLiteral("2024-01-05"), 2, -1, QString()},
        {QStringLiteral("2024/1"), 2, -1, QString()},
        {QStringLiteral("2024105"), 2, -1, QString()},
        {QStringLiteral("2024/a/5"), 2, -1, QString()},
        {QString(), 2, -1, QString()},
    };
    for (const DateCase& c : cases) {
        // Starting from a stale text shows that the result is always replaced, and emptied on
        // failure.
        QString result = QStringLiteral("stale");
        EXPECT_EQ(Str_DateFmt(c.text, c.style, result), c.answer) << c.text.toStdString() << " " << c.style;
        EXPECT_EQ(result, c.result) << c.text.toStdString() << " " << c.style;
    }
}

TEST(StrDateFmt, EraChangesOnItsFirstDayAndCountsItsFirstYearAsOne) {
    // Each era starts on its first day as year 1, and the day before still belongs to the previous
    // era. Dates before the earliest era keep the plain year with 年.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("2019/04/30"), QStringLiteral("平成31年04月30日")},
        {QStringLiteral("2019/05/01"), QStringLiteral("令和1年05月01日")},
        {QStringLiteral("1989/01/07"), QStringLiteral("昭和64年01月07日")},
        {QStringLiteral("1989/01/08"), QStringLiteral("平成1年01月08日")},
        {QStringLiteral("1926/12/24"), QStringLiteral("大正15年12月24日")},
        {QStringLiteral("1926/12/25"), QStringLiteral("昭和1年12月25日")},
        {QStringLiteral("1912/07/29"), QStringLiteral("明治45年07月29日")},
        {QStringLiteral("1912/07/30"), QStringLiteral("大正1年07月30日")},
        {QStringLiteral("1868/01/01"), QStringLiteral("明治1年01月01日")},
        {QStringLiteral("1867/12/31"), QStringLiteral("1867年12月31日")},
    };
    for (const auto& [text, expected] : cases) {
        QString result;
        EXPECT_EQ(Str_DateFmt(text, 7, result), 0) << text.toStdString();
        EXPECT_EQ(result, expected);
    }
}

}  // namespace

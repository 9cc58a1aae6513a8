// The CP932 table gives exactly the converter's bytes and "?" replacements.
#include "common/codepage.h"
#include "common/cp932_table.h"

#include <gtest/gtest.h>

using tolvik::CodePage;
using tolvik::Cp932Table;

namespace {

void expectAsTheConverter(QStringView text) {
    const tolvik::EncodedText expected = CodePage::cp932().encode(text);
    QByteArray bytes("x");
    const int replaced = Cp932Table::instance().append(text, bytes);
    EXPECT_EQ(bytes.mid(1).toHex(), expected.bytes.toHex()) << text.toString().toStdString();
    EXPECT_EQ(replaced, expected.replaced) << text.toString().toStdString();
}

TEST(Cp932Table, EveryCharacterIsWrittenAsTheConverterWritesIt) {
    QString text;
    for (uint32_t unit = 0; unit < 0x10000; ++unit) {
        if (QChar::isSurrogate(char16_t(unit))) continue;
        text.append(QChar(char16_t(unit)));
        if (text.size() == 512) {
            expectAsTheConverter(text);
            text.clear();
        }
    }
    expectAsTheConverter(text);
}

TEST(Cp932Table, SurrogatesAreReplacedAsTheConverterReplacesThem) {
    const char16_t cases[][4] = {
        {u'a', 0xD842, 0xDFB7, u'b'},  // a pair: a character beyond the code page
        {u'a', 0xDFB7, u'b', u'c'},    // a low surrogate alone
        {u'a', 0xD842, u'b', u'c'},    // a high surrogate before an ordinary character
        {u'a', u'b', u'c', 0xD842},    // a high surrogate at the end
    };
    for (const auto& units : cases) expectAsTheConverter(QStringView(units, 4));
}

}  // namespace

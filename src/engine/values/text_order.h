#pragma once

// The order in which a database compares, groups and sorts text: the sort order it was made with.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvik::engine {

// How a database compares text. Every Access database carries a sort order, chosen when it was
// made:
// - General (and every order but Japanese): case-insensitive, by case-folded code point;
// - Japanese (1041): Unicode collation with the Japanese tailoring at secondary strength, so
//   that case, full and half width and hiragana and katakana make no difference, voiced kana
//   differ from unvoiced ones (カ < ガ), and kanji come in JIS order.
// A TextOrder is a small value; the Japanese collator behind it is shared by the whole program.
class TextOrder {
public:
    enum Kind : uint8_t { General, Japanese };

    constexpr TextOrder() = default;
    constexpr explicit TextOrder(Kind kind) : kind_(kind) {}
    // The order of a database whose header holds `sortOrder` (1041 is Japanese).
    static TextOrder ofSortOrder(uint16_t sortOrder);

    Kind kind() const { return kind_; }
    bool operator==(const TextOrder&) const = default;

    // -1, 0 or 1 for UTF-8 texts a and b. Invalid bytes stand for themselves.
    int compare(const unsigned char* a, size_t an, const unsigned char* b, size_t bn) const;
    int compare(QStringView a, QStringView b) const;

    // Appends bytes whose byte order is compare's order over UTF-8 text: two texts give the same
    // bytes exactly when compare calls them equal. What sorting and grouping go by, made once
    // per value.
    void appendKey(const unsigned char* text, size_t bytes, std::string& key) const;

    // The text as the characters Like matches one by one: each character (with the voicing or
    // combining marks that follow it) becomes a code that two characters share exactly when
    // they compare equal. Under General the code is the case-folded code point.
    void likeCharacters(const unsigned char* text, size_t bytes, std::u32string& out) const;
    void likeCharacters(QStringView text, std::u32string& out) const;
    // Each code's character's place in the text, in UTF-16 units: position i starts at
    // starts[i]; starts has one more entry, the text's length.
    void likeCharacters(QStringView text, std::u32string& out, std::vector<qsizetype>& starts) const;
    // -1, 0 or 1 for two of likeCharacters' codes, in this order (a Like range's bounds).
    int compareCharacters(char32_t a, char32_t b) const;
    // Whether a code is the character of one of the digits 0 to 9 (Like's #).
    bool isDigit(char32_t code) const;

private:
    Kind kind_ = General;
};

}  // namespace tolvik::engine

#pragma once

// The engine's Like patterns: * ? # [..] [!..], matched under the database's text order.

#include "engine/values/text_order.h"

#include <QString>

#include <string>
#include <vector>

namespace tolvik::engine {

// A Like pattern of the engine: * any run of characters, ? one character, # one digit,
// [abc] [a-z] one of, [!a-z] none of; every other character stands for itself, and [*] [?]
// [#] [[] for the sign itself. It matches the whole value, each character compared under the
// text order: without regard to case, and under the Japanese order also without regard to
// width or kana (ｻﾄ* finds サトウ), a range taking in what sorts between its bounds.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern, TextOrder order = TextOrder());
    // Matches a text given as TextOrder::likeCharacters gives it.
    bool matches(const std::u32string& characters) const;
    bool matches(const QString& text) const;
    TextOrder order() const { return order_; }

private:
    struct Element {
        enum Kind { Char, Any, Digit, Star, Set } kind = Char;
        char32_t c = 0;
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };
    bool inSet(const Element& set, char32_t c) const;
    bool matchesAt(const std::u32string& text, size_t t, size_t e) const;
    TextOrder order_;
    std::vector<Element> elements_;
};

}  // namespace tolvik::engine

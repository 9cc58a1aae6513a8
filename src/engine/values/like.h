#pragma once

// The engine's Like patterns: * ? # [..] [!..], matched without regard to case.

#include <QString>

#include <string>
#include <vector>

namespace tolvik::engine {

// A Like pattern of the engine: * any run of characters, ? one character, # one digit,
// [abc] [a-z] one of, [!a-z] none of; every other character stands for itself, and [*] [?]
// [#] [[] for the sign itself. It matches the whole value, without regard to case.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern);
    // Matches case-folded code points (see text_fold.h).
    bool matches(const std::u32string& folded) const;
    bool matches(const QString& text) const;

private:
    struct Element {
        enum Kind { Char, Any, Digit, Star, Set } kind = Char;
        char32_t c = 0;
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };
    bool matchesAt(const std::u32string& text, size_t t, size_t e) const;
    std::vector<Element> elements_;
};

}  // namespace tolvik::engine

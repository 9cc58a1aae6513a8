// Matching the engine's Like patterns character by character under a text order.

#include "like.h"

namespace tolvik::engine {

// Compiles the pattern once into elements_, so that each match walks a list of elements instead of
// parsing the pattern again.
LikePattern::LikePattern(const QString& pattern, TextOrder order) : order_(order) {
    // The pattern's characters as the text's are read, with the sign each one is written as:
    // only a character written as one plain sign can be a wildcard.
    std::u32string p;
    std::vector<qsizetype> starts;
    // starts receives, for each character in p, its offset in pattern, plus one final offset.
    // starts therefore holds one entry more than p has characters, and sign can take the
    // difference of neighbouring entries.
    order_.likeCharacters(pattern, p, starts);
    const auto sign = [&](size_t i) -> char16_t {
        // A character spanning more than one UTF-16 unit gives 0, so it is always a literal. For
        // example, ｶﾞ joined with its voicing mark covers two units.
        return starts[i + 1] - starts[i] == 1 ? pattern[starts[i]].unicode() : char16_t(0);
    };
    // Finds the first plainly written ']' from `from` on. npos leaves a '[' as an ordinary
    // character, so "[a" matches the text "[a".
    const auto closing = [&](size_t from) {
        for (size_t j = from; j < p.size(); ++j)
            if (sign(j) == u']') return j;
        return std::u32string::npos;
    };
    for (size_t i = 0; i < p.size(); ++i) {
        const char16_t s = sign(i);
        Element e;
        e.kind = Element::Char;
        if (s == u'*') {
            // Runs of stars collapse into one: "a**b" compiles to Char, Star, Char. This keeps the
            // single backtrack point in matchesAt meaningful.
            if (!elements_.empty() && elements_.back().kind == Element::Star) continue;
            e.kind = Element::Star;
        } else if (s == u'?') {
            e.kind = Element::Any;
        } else if (s == u'#') {
            e.kind = Element::Digit;
        } else if (s == u'[' && closing(i + 1) != std::u32string::npos) {
            const size_t close = closing(i + 1);
            size_t j = i + 1;
            e.kind = Element::Set;
            // A '!' directly after '[' negates the set. "[]" yields a set with no ranges, which
            // matches no character, while "[!]" matches any character.
            if (j < close && sign(j) == u'!') {
                e.negated = true;
                ++j;
            }
            for (; j < close; ++j) {
                // A range needs a bound on both sides of '-' inside the brackets. In "[a-]" the
                // 'a' and the '-' are each single members. Bounds out of order are swapped, so
                // "[z-a]" is kept as (a, z).
                if (j + 2 < close && sign(j + 1) == u'-') {
                    const bool inOrder = order_.compareCharacters(p[j], p[j + 2]) <= 0;
                    e.ranges.emplace_back(inOrder ? p[j] : p[j + 2], inOrder ? p[j + 2] : p[j]);
                    j += 2;
                } else {
                    e.ranges.emplace_back(p[j], p[j]);
                }
            }
            // Jumps to the ']' so that the loop's ++i resumes after the set.
            i = close;
        } else {
            // Any other character, including a ']' or '!' outside set syntax, matches as itself,
            // in the form likeCharacters gave it.
            e.c = p[i];
        }
        elements_.push_back(std::move(e));
    }
}

bool LikePattern::matches(const QString& text) const {
    std::u32string characters;
    order_.likeCharacters(text, characters);
    return matches(characters);
}

bool LikePattern::matches(const std::u32string& text) const { return matchesAt(text, 0, 0); }

// Bounds match by equal code. Characters strictly between them match under order_, so under the
// Japanese order a range takes in whatever collates between its bounds.
bool LikePattern::inSet(const Element& set, char32_t c) const {
    for (const auto& [lo, hi] : set.ranges) {
        if (c == lo || c == hi) return true;
        if (lo != hi && order_.compareCharacters(lo, c) < 0 && order_.compareCharacters(c, hi) < 0) return true;
    }
    return false;
}

// On a mismatch, the text is retried one character further after the last star. Pattern "a*c"
// against "abcc" tries 'b' against c, resumes at the first 'c' and matches it, finds text left
// over, and resumes at the second 'c', which ends both.
bool LikePattern::matchesAt(const std::u32string& text, size_t t, size_t e) const {
    // Greedy with one backtrack point per star: linear in practice, never exponential.
    size_t starElement = std::u32string::npos, starText = 0;
    // Runs until both are used up. Trailing stars are still consumed after the text ends, so "ab*"
    // matches "ab".
    while (t < text.size() || e < elements_.size()) {
        if (e < elements_.size()) {
            const Element& el = elements_[e];
            if (el.kind == Element::Star) {
                starElement = e++;
                starText = t;
                continue;
            }
            if (t < text.size()) {
                const char32_t c = text[t];
                bool ok = false;
                switch (el.kind) {
                case Element::Char: ok = c == el.c; break;
                case Element::Any: ok = true; break;
                case Element::Digit: ok = order_.isDigit(c); break;
                case Element::Set: ok = inSet(el, c) != el.negated; break;
                case Element::Star: break;
                }
                if (ok) {
                    ++t;
                    ++e;
                    continue;
                }
            }
        }
        // With no star seen yet, or with a star that has already absorbed the rest of the text,
        // there is nothing left to retry.
        if (starElement == std::u32string::npos || starText >= text.size()) return false;
        e = starElement + 1;
        t = ++starText;
    }
    return true;
}

}  // namespace tolvik::engine

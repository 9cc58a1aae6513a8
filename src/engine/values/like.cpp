// Matching the engine's Like patterns over case-folded text.

#include "like.h"

#include "engine/values/text_fold.h"

namespace tolvik::engine {

namespace {

std::u32string folded(const QString& text) {
    std::u32string out;
    foldText(text, out);
    return out;
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

LikePattern::LikePattern(const QString& pattern) {
    const std::u32string p = folded(pattern);
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        Element e;
        e.kind = Element::Char;
        if (c == '*') {
            if (!elements_.empty() && elements_.back().kind == Element::Star) continue;
            e.kind = Element::Star;
        } else if (c == '?') {
            e.kind = Element::Any;
        } else if (c == '#') {
            e.kind = Element::Digit;
        } else if (c == '[' && p.find(']', i + 1) != std::u32string::npos) {
            const size_t close = p.find(']', i + 1);
            size_t j = i + 1;
            e.kind = Element::Set;
            if (j < close && p[j] == '!') {
                e.negated = true;
                ++j;
            }
            for (; j < close; ++j) {
                if (j + 2 < close && p[j + 1] == '-') {
                    e.ranges.emplace_back(std::min(p[j], p[j + 2]), std::max(p[j], p[j + 2]));
                    j += 2;
                } else {
                    e.ranges.emplace_back(p[j], p[j]);
                }
            }
            i = close;
        } else {
            e.c = c;
        }
        elements_.push_back(std::move(e));
    }
}

bool LikePattern::matches(const QString& text) const { return matches(folded(text)); }

bool LikePattern::matches(const std::u32string& text) const { return matchesAt(text, 0, 0); }

bool LikePattern::matchesAt(const std::u32string& text, size_t t, size_t e) const {
    // Greedy with one backtrack point per star: linear in practice, never exponential.
    size_t starElement = std::u32string::npos, starText = 0;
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
                case Element::Digit: ok = isDigit(c); break;
                case Element::Set: {
                    bool in = false;
                    for (const auto& [lo, hi] : el.ranges) in = in || (c >= lo && c <= hi);
                    ok = in != el.negated;
                    break;
                }
                case Element::Star: break;
                }
                if (ok) {
                    ++t;
                    ++e;
                    continue;
                }
            }
        }
        if (starElement == std::u32string::npos || starText >= text.size()) return false;
        e = starElement + 1;
        t = ++starText;
    }
    return true;
}

}  // namespace tolvik::engine

// Comparing text under a database's sort order: case folding, or ICU's Japanese collation.

#include "text_order.h"

#include "engine/values/text_fold.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvik::engine {

namespace {

constexpr uint16_t kJapaneseSortOrder = 1041;

int sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

// Marks that belong to the character before them: combining marks, and the voicing marks that
// half-width katakana writes as characters of their own (ｶﾞ is one character, ガ).
bool joinsPrevious(char32_t c) {
    if (c < 0x300) return false;
    if (c == 0xFF9E || c == 0xFF9F || c == 0x3099 || c == 0x309A) return true;
    return u_getCombiningClass(UChar32(c)) != 0;
}

// Code points of UTF-8 text, an invalid byte read as U+FFFD as ICU reads it.
void decodeUtf8(const unsigned char* text, size_t bytes, std::u32string& out) {
    out.clear();
    int32_t i = 0;
    const auto length = int32_t(bytes);
    while (i < length) {
        UChar32 c;
        U8_NEXT(text, i, length, c);
        out.push_back(c < 0 ? 0xFFFD : char32_t(c));
    }
}

// Code points of UTF-16 text, a lone surrogate read as U+FFFD as ICU reads it in UTF-8.
void decodeUtf16(QStringView text, std::u32string& out, std::vector<qsizetype>* starts) {
    out.clear();
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    int32_t i = 0;
    while (i < length) {
        if (starts) starts->push_back(i);
        UChar32 c;
        U16_NEXT(units, i, length, c);
        out.push_back(U_IS_SURROGATE(c) ? 0xFFFD : char32_t(c));
    }
    if (starts) starts->push_back(length);
}

// ICU's Japanese collator at secondary strength, and the codes it gives single characters for
// Like. The collator is used only through its const calls, which ICU allows from any thread.
class Japanese {
public:
    static const Japanese& instance() {
        static const Japanese japanese;
        return japanese;
    }
    Japanese(const Japanese&) = delete;
    Japanese& operator=(const Japanese&) = delete;

    int compare(const unsigned char* a, size_t an, const unsigned char* b, size_t bn) const {
        UErrorCode status = U_ZERO_ERROR;
        return sign(ucol_strcollUTF8(collator_, reinterpret_cast<const char*>(a), int32_t(an),
                                     reinterpret_cast<const char*>(b), int32_t(bn), &status));
    }

    int compare(QStringView a, QStringView b) const {
        return sign(ucol_strcoll(collator_, reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                                 reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size())));
    }

    // A column's texts repeat (names, places, readings): the keys of those met lately are kept,
    // one per slot of a table indexed by the text's hash, so that a repeated text costs a look-up.
    void appendKey(const unsigned char* text, size_t bytes, std::string& key) const {
        struct Kept {
            std::string text, key;
        };
        thread_local std::vector<Kept> kept(kKeptKeys);
        const std::string_view spelling(reinterpret_cast<const char*>(text), bytes);
        Kept& slot = kept[std::hash<std::string_view>{}(spelling) % kKeptKeys];
        if (slot.text != spelling || slot.key.empty()) {
            slot.text.assign(spelling);
            slot.key.clear();
            appendUtf8Key(text, bytes, slot.key);
        }
        key += slot.key;
    }

    void appendUtf8Key(const unsigned char* text, size_t bytes, std::string& key) const {
        thread_local std::u16string units;
        units.resize(bytes + 1);
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(units.data()), int32_t(units.size()), &length,
                             reinterpret_cast<const char*>(text), int32_t(bytes), 0xFFFD, nullptr, &status);
        appendKey(reinterpret_cast<const UChar*>(units.data()), length, key);
    }

    // The code of one character: the code point and the marks that join it.
    char32_t code(const char32_t* points, size_t count) const {
        if (count == 1 && points[0] < kDirect) {
            const char32_t known = direct_[points[0]].load(std::memory_order_acquire);
            if (known != 0) return known;
        }
        std::u16string units;
        for (size_t i = 0; i < count; ++i) {
            if (points[i] < 0x10000) {
                units.push_back(char16_t(points[i]));
            } else {
                units.push_back(char16_t(U16_LEAD(points[i])));
                units.push_back(char16_t(U16_TRAIL(points[i])));
            }
        }
        std::string key;
        appendKey(reinterpret_cast<const UChar*>(units.data()), int32_t(units.size()), key);
        const std::lock_guard lock(mutex_);
        auto [at, added] = codes_.try_emplace(std::move(key), char32_t(keys_.size() + 1));
        if (added) keys_.push_back(&at->first);
        if (count == 1 && points[0] < kDirect) direct_[points[0]].store(at->second, std::memory_order_release);
        return at->second;
    }

    int compareCodes(char32_t a, char32_t b) const {
        if (a == b) return 0;
        const std::lock_guard lock(mutex_);
        return sign(keys_[a - 1]->compare(*keys_[b - 1]));
    }

    bool isDigit(char32_t c) const {
        for (const char32_t digit : digits_)
            if (c == digit) return true;
        return false;
    }

private:
    static constexpr char32_t kDirect = 0x10000;
    static constexpr size_t kKeptKeys = 8192;

    Japanese() {
        UErrorCode status = U_ZERO_ERROR;
        collator_ = ucol_open("ja", &status);
        // Secondary strength: case and width (tertiary differences) and hiragana against
        // katakana (quaternary in the Japanese tailoring) make no difference; voicing marks
        // (secondary) do.
        ucol_setStrength(collator_, UCOL_SECONDARY);
        for (char32_t d = 0; d < 10; ++d) {
            const char32_t digit = U'0' + d;
            digits_[d] = code(&digit, 1);
        }
    }
    ~Japanese() { ucol_close(collator_); }

    void appendKey(const UChar* units, int32_t length, std::string& key) const {
        const size_t at = key.size();
        key.resize(at + size_t(length) * 4 + 16);
        int32_t needed = ucol_getSortKey(collator_, units, length, reinterpret_cast<uint8_t*>(key.data() + at),
                                         int32_t(key.size() - at));
        if (size_t(needed) > key.size() - at) {
            key.resize(at + size_t(needed));
            needed = ucol_getSortKey(collator_, units, length, reinterpret_cast<uint8_t*>(key.data() + at), needed);
        }
        // Without the terminating zero: a key is never a prefix of an unequal one's but as a
        // text is of a longer one.
        key.resize(at + size_t(needed > 0 ? needed - 1 : 0));
    }

    UCollator* collator_ = nullptr;
    std::array<char32_t, 10> digits_{};
    mutable std::array<std::atomic<char32_t>, kDirect> direct_{};
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, char32_t> codes_;
    mutable std::vector<const std::string*> keys_;  // code - 1 to its key
};

void japaneseCharacters(const std::u32string& points, std::u32string& out, std::vector<qsizetype>* starts) {
    out.clear();
    std::vector<qsizetype> pointStarts;
    if (starts) pointStarts.swap(*starts);
    const Japanese& japanese = Japanese::instance();
    for (size_t i = 0; i < points.size();) {
        size_t end = i + 1;
        while (end < points.size() && joinsPrevious(points[end])) ++end;
        if (starts) starts->push_back(pointStarts[i]);
        out.push_back(japanese.code(points.data() + i, end - i));
        i = end;
    }
    if (starts) starts->push_back(pointStarts.empty() ? 0 : pointStarts.back());
}

}  // namespace

TextOrder TextOrder::ofSortOrder(uint16_t sortOrder) {
    return TextOrder(sortOrder == kJapaneseSortOrder ? Japanese : General);
}

int TextOrder::compare(const unsigned char* a, size_t an, const unsigned char* b, size_t bn) const {
    if (kind_ == Japanese) return Japanese::instance().compare(a, an, b, bn);
    return compareFolded(a, an, b, bn);
}

int TextOrder::compare(QStringView a, QStringView b) const {
    if (kind_ == Japanese) return Japanese::instance().compare(a, b);
    std::u32string fa, fb;
    foldText(a, fa);
    foldText(b, fb);
    return sign(fa.compare(fb));
}

void TextOrder::appendKey(const unsigned char* text, size_t bytes, std::string& key) const {
    if (kind_ == Japanese) return Japanese::instance().appendKey(text, bytes, key);
    appendFoldedUtf8(text, bytes, key);
}

void TextOrder::likeCharacters(const unsigned char* text, size_t bytes, std::u32string& out) const {
    if (kind_ == General) return foldUtf8(text, bytes, out);
    thread_local std::u32string points;
    decodeUtf8(text, bytes, points);
    japaneseCharacters(points, out, nullptr);
}

void TextOrder::likeCharacters(QStringView text, std::u32string& out) const {
    if (kind_ == General) return foldText(text, out);
    thread_local std::u32string points;
    decodeUtf16(text, points, nullptr);
    japaneseCharacters(points, out, nullptr);
}

void TextOrder::likeCharacters(QStringView text, std::u32string& out, std::vector<qsizetype>& starts) const {
    starts.clear();
    thread_local std::u32string points;
    decodeUtf16(text, points, &starts);
    if (kind_ == Japanese) return japaneseCharacters(points, out, &starts);
    out.clear();
    for (const char32_t c : points) out.push_back(foldCodePoint(c));
}

int TextOrder::compareCharacters(char32_t a, char32_t b) const {
    if (kind_ == Japanese) return Japanese::instance().compareCodes(a, b);
    return a < b ? -1 : a > b ? 1 : 0;
}

bool TextOrder::isDigit(char32_t code) const {
    if (kind_ == Japanese) return Japanese::instance().isDigit(code);
    return code >= U'0' && code <= U'9';
}

}  // namespace tolvik::engine

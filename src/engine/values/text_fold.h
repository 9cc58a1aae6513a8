#pragma once

// Text folded to compare without regard to case, as the engine compares it.

#include <QStringView>

#include <cstddef>
#include <string>

namespace tolvik::engine {

// UTF-8 text as case-folded code points: the form in which the engine compares text and
// matches Like patterns (without regard to case). Invalid bytes stand for themselves.
void foldUtf8(const unsigned char* text, size_t bytes, std::u32string& out);
// The same code points as foldUtf8 gives for the text's UTF-8 form, read from its UTF-16 one.
void foldText(QStringView text, std::u32string& out);
// One code point case-folded, as the two above fold each.
char32_t foldCodePoint(char32_t c);

// Appends the case-folded form of UTF-8 text to `out`, in UTF-8: two texts the engine calls
// equal fold to the same bytes.
void appendFoldedUtf8(const unsigned char* text, size_t bytes, std::string& out);

// The engine's text order over UTF-8: by case-folded code point, so that texts differing
// only in case are equal (they group and sort together).
int compareFolded(const unsigned char* a, size_t an, const unsigned char* b, size_t bn);

}  // namespace tolvik::engine

#pragma once

#include <cstddef>
#include <string>

namespace tolvik::db::sqlite {

// UTF-8 text as case-folded code points: the form in which the engine compares text and
// matches Like patterns (without regard to case). Invalid bytes stand for themselves.
void foldUtf8(const unsigned char* text, size_t bytes, std::u32string& out);

// The engine's text order over UTF-8: by case-folded code point, so that texts differing
// only in case are equal (they group and sort together).
int compareFolded(const unsigned char* a, size_t an, const unsigned char* b, size_t bn);

}  // namespace tolvik::db::sqlite

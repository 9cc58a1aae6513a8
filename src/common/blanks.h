#pragma once

// Trimming of blanks (U+0020 only), as the Windows program trimmed keys and names.

#include <QStringView>

namespace tolvik {

// Removes blanks (U+0020 only) from both ends. Tabs and full-width spaces are kept: users
// of the Windows program saw exactly this trimming, and keys or names may start with them.
inline QStringView trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    return text.sliced(begin, end - begin);
}

// Removes blanks (U+0020 only) from the end.
inline QStringView trimTrailingBlanks(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    return text.first(end);
}

}  // namespace tolvik

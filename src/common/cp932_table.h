#pragma once

// Text to CP932 bytes through a table of every UTF-16 unit, for text written in bulk.

#include <QByteArray>
#include <QStringView>

#include <array>
#include <cstdint>

namespace tolvik {

// CP932 bytes of every UTF-16 unit, taken once from CodePage's own conversion, so that text
// written in bulk (a CSV file's lines) costs a table look-up a character instead of a converter
// call a piece of text. Gives exactly CodePage::encode's bytes and "?" replacements. Built on
// first use, then read-only: safe from any thread.
class Cp932Table {
public:
    static const Cp932Table& instance();

    // Appends the bytes of `text` to `out`; answers how many characters were written as "?".
    int append(QStringView text, QByteArray& out) const;
    // Writes the bytes of `text` at `out`, which has room for two bytes a unit; answers their end and
    // adds to `replaced` how many characters were written as "?".
    char* write(QStringView text, char* out, int& replaced) const;

private:
    Cp932Table();

    std::array<uint16_t, 0x10000> bytes_{};  // the first byte in the high half when two
    std::array<uint8_t, 0x10000> length_{};  // 0: CP932 has no such character
};

}  // namespace tolvik

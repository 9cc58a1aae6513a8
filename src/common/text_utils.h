#pragma once

// Text routines shared by the windows: key filters, lengths and cuts in CP932 bytes.

#include <QString>
#include <QStringView>

namespace tolvik {

// Text routines shared by the windows. Widths and positions are in CP932 bytes: a character
// CP932 stores in two bytes counts 2, every other character (also one CP932 cannot hold,
// which would be written as "?") counts 1.

// The key filter of number boxes: answers the character code the box should receive, or 0
// when the typed character is to be dropped. Backspace (8) and Tab (9) always pass.
//   0 digits                      5 digits - ( & . + and letters as in 4 (")" is dropped)
//   1 digits -                    6 digits /
//   2 digits .                    7 digits ,
//   3 digits - .                  8 digits , -
//   4 digits, A-Z (a-z pass in upper case)
// Any other mode drops everything but Backspace and Tab.
int Str_KeyFilter(int keyCode, int mode);

// The text before its first NUL character: platform calls hand back fixed-size buffers.
QString Str_CutNul(const QString& text);

// A folder's path ending with "/", so that a file name can be put right after it.
QString withFinalSlash(const QString& folder);

// Width of one character in CP932 bytes (1 or 2).
int cp932Width(QChar c);

// The text's width in CP932 bytes.
int Str_ByteLen(QStringView text);

// -2 when the text holds ",", otherwise -1 when it holds a double-byte character, else 0.
int Str_CheckHalf(QStringView text);

// The longest beginning of the text that fits in width bytes, never splitting a character.
QStringView leftBytes(QStringView text, int width);

// The longest beginning (Str_LeftB) or end (Str_RightB) of the text that fits in width bytes.
// When a double-byte character straddles the limit, one blank is appended so that the result
// is exactly width bytes wide.
QString Str_LeftB(QStringView text, int width);
QString Str_RightB(QStringView text, int width);

// The characters from the one holding byte position start (counted from 1) on, as many as fit
// in width bytes, padded like Str_LeftB. A start before 1 or past the end gives "".
QString Str_MidB(QStringView text, int start, int width);

// Checks a number typed as text against the digits allowed before and after its ".":
// -2 too many digits on either side; otherwise -1 when it is no plain number (no digit
// before the point, a leading ".", a second ".", a "-" not in the first place, or a character
// other than digits, ".", "-" and ","); else 0.
int Str_CheckNum(QStringView text, int integerDigits, int decimalDigits);

// Reads a date typed as "y/m/d", as eight digits "yyyymmdd" or six digits "yymmdd" (a year of
// one or two digits means 1930..2029) and writes it into result in one of the styles
//   1 yy/mm/dd   2 yyyy/mm/dd   3 yy年mm月dd日   4 yyyy年mm月dd日   5 yymmdd   6 yyyymmdd
//   7 the Japanese era: 令和6年01月05日 (a date before 明治 keeps its western year)
// Answers 0 for a real date, -1 otherwise (result is then "").
int Str_DateFmt(QStringView text, int style, QString& result);

}  // namespace tolvik

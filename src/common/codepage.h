#pragma once

// Text to and from a code page (CP932, UTF-8, any code page iconv knows), with what could not be
// held.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <iconv.h>

namespace tolvik {

// Text bytes in a code page, with the number of characters the code page could not hold
// (each written as "?", as Windows does), so that a caller can warn about them.
struct EncodedText {
    QByteArray bytes;
    int replaced = 0;
};

// Converts between the program's text and one code page through glibc iconv.
// Reading never fails: a byte sequence that is not valid in the code page becomes U+FFFD.
// One object is not for use from more than one thread at a time; cp932() gives each thread
// its own.
class CodePage {
public:
    explicit CodePage(const char* iconvName);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    // Windows code page 932 (Shift-JIS with the NEC and IBM extensions): the code page of
    // every file the program reads and writes. The calling thread's own converter.
    static CodePage& cp932();

    EncodedText encode(QStringView text);
    QString decode(QByteArrayView bytes);

    // True when the code page stores the character in two bytes.
    bool isDoubleByte(QChar c);

private:
    iconv_t toBytes_;
    iconv_t toText_;
};

}  // namespace tolvik

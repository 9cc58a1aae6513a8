// Comparing a typed password with the unmasked one of the header.

#include "jet_password.h"

#include <QtEndian>

namespace tolvik::mdb {

namespace {

// The stored password up to its first null character; the rest of the field is padding.
QByteArray storedText(const FileHeader& header) {
    const QByteArray& field = header.storedPassword;
    const int unit = header.isJet3() ? 1 : 2;
    for (qsizetype at = 0; at + unit <= field.size(); at += unit) {
        if (field[at] == '\0' && (unit == 1 || field[at + 1] == '\0')) return field.left(at);
    }
    return field;
}

}  // namespace

bool jetPasswordMatches(const FileHeader& header, const Password& typed, CodePage& jet3CodePage) {
    if (typed.isEmpty() || typed.text().contains(QChar(0))) return false;
    QByteArray bytes;
    if (header.isJet3()) {
        const EncodedText encoded = jet3CodePage.encode(typed.text());
        if (encoded.replaced != 0) return false;
        bytes = encoded.bytes;
    } else {
        bytes.resize(typed.text().size() * 2);
        for (qsizetype i = 0; i < typed.text().size(); ++i)
            qToLittleEndian<quint16>(typed.text()[i].unicode(), bytes.data() + 2 * i);
    }
    const bool same = bytes == storedText(header);
    bytes.fill('\0');
    return same;
}

}  // namespace tolvik::mdb

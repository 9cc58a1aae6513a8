// Writing a file atomically through a temporary file beside it.

#include "text_file.h"

#include "common/codepage.h"

#include <QFile>
#include <QSaveFile>

namespace tolvik {

Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{0, QStringLiteral("ファイルを作成できません: %1 (%2)").arg(path, file.errorString())};
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Error{0, QStringLiteral("ファイルを書き込めません: %1 (%2)").arg(path, file.errorString())};
    return {};
}

Result<int> writeTextFileAtomically(const QString& path, const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    EncodedText encoded = CodePage::cp932().encode(text);
    if (Result<void> written = writeFileAtomically(path, encoded.bytes); !written)
        return written.error();
    return encoded.replaced;
}

Result<QStringList> readTextFileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{0, QStringLiteral("ファイルを開けません: %1 (%2)").arg(path, file.errorString())};
    const QString text = CodePage::cp932().decode(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

}  // namespace tolvik

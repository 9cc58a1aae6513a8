#pragma once

// INI files read and written as the platform's private profile functions do: CP932, CR LF, 254
// bytes.

#include "common/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

namespace tolvik {

// What reading a key answers when the file, the section or the key is missing, or the value
// is empty. Callers compare with it exactly and then take their default.
inline const QString kIniError = QStringLiteral("ERROR");

// The longest value reading hands back, in CP932 bytes; a longer one is cut on a character.
inline constexpr int kIniValueMaxBytes = 254;

// A settings (private profile) file: CP932 text, "[section]" lines opening sections and
// "key=value" lines. Section and key names match whatever their case in A-Z; a value is
// everything after the first "=", kept exactly as written. Lines a write does not touch
// (comments, blank lines, other sections and keys, even bytes that are not valid CP932) are
// written back byte for byte.
class IniFile {
public:
    // A missing file reads as an empty one; a file that exists but cannot be read is an Error,
    // so that a write never replaces what it could not see.
    static Result<IniFile> load(const QString& path);
    static IniFile parse(QByteArrayView bytes);

    // The value under the key of the first section of that name, or kIniError.
    QString read(QStringView section, QStringView key) const;

    // Sets the value, adding the key after the last key of its section, or the section at the
    // end of the file. Refuses names and values that the file could not hold on one line.
    Result<void> write(const QString& section, const QString& key, const QString& value);

    // The file's bytes, every line ended by CR LF.
    QByteArray bytes() const;

    // Replaces the file atomically.
    Result<void> save(const QString& path) const;

private:
    struct Line {
        enum class Kind { Section, Entry, Other };
        Kind kind = Kind::Other;
        QString name;    // a section's name or an entry's key
        QString value;   // an entry's value
        QByteArray raw;  // the line's bytes, without its line end
    };

    static Line parseLine(QByteArray raw);
    // Index of the section's header line, or -1.
    qsizetype findSection(QStringView section) const;
    // Index of the key's line in the section opened at header, or -1.
    qsizetype findEntry(qsizetype header, QStringView key) const;
    // Index one past the section's last line.
    qsizetype sectionEnd(qsizetype header) const;

    std::vector<Line> lines_;
};

// One key of the settings file at path: read answers the value or kIniError; write stores it
// (creating the file, the section and the key as needed) and answers a failure as an Error.
QString Ini_Read(const QString& path, QStringView section, QStringView key);
Result<void> Ini_Write(const QString& path, const QString& section, const QString& key, const QString& value);

}  // namespace tolvik

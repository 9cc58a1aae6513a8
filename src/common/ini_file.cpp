// Reading and writing INI files as the platform's private profile functions do.

#include "ini_file.h"

#include "common/codepage.h"
#include "common/text_file.h"
#include "common/text_utils.h"

#include <QFileInfo>

namespace tolvik {

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Only spaces and tabs are stripped, the same blanks parseLine trims. The answer is a view into
// `text`, so `text` must outlive it.
QStringView trimmedBlanks(QStringView text) {
    while (!text.isEmpty() && isBlank(text.front())) text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back())) text.chop(1);
    return text;
}

// Only A-Z fold. Any other letter, full-width ones included, must match exactly.
char16_t foldAscii(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u - u'A' + u'a') : u;
}

// Names compare as the platform's profile functions compare them: A-Z and a-z alike.
bool sameName(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

// A CR or LF would split the line when the file is parsed again, so write refuses them. A NUL is
// refused along with them.
bool holdsLineBreak(QStringView text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(u'\0'));
}

Error unwritable(const QString& what) {
    return Error{0, QStringLiteral("設定ファイルに書けない名前か値です: %1").arg(what)};
}

}  // namespace

// A missing file answers an empty IniFile, so Ini_Write can create the file. A read failure keeps
// the reader's message in parentheses.
Result<IniFile> IniFile::load(const QString& path) {
    if (!QFileInfo::exists(path)) return IniFile();
    const Result<QByteArray> bytes = readRegularFile(path);
    if (!bytes) return Error{0, QStringLiteral("設定ファイルを開けません: %1 (%2)").arg(path, bytes.error().message)};
    return parse(*bytes);
}

// Lines split on LF, and a CR before the LF is dropped. A final unterminated line gains CR LF on
// saving: "a\r\nb" parses to "a" and "b" and is written back as "a\r\nb\r\n". A trailing LF adds
// no empty line, because the loop stops at the end of the bytes.
IniFile IniFile::parse(QByteArrayView bytes) {
    IniFile file;
    // A line end never hides inside a CP932 character: no trail byte is below 0x40.
    qsizetype begin = 0;
    while (begin < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', begin);
        if (end < 0) end = bytes.size();
        QByteArrayView line = bytes.sliced(begin, end - begin);
        if (line.endsWith('\r')) line.chop(1);
        file.lines_.push_back(parseLine(line.toByteArray()));
        begin = end + 1;
    }
    return file;
}

IniFile::Line IniFile::parseLine(QByteArray raw) {
    Line line;
    const QString text = CodePage::cp932().decode(raw);
    line.raw = std::move(raw);
    const QStringView content = trimmedBlanks(text);
    // Text after leading blanks that begins with ";" is a comment and stays Other.
    if (content.startsWith(QLatin1Char(';'))) return line;
    if (content.startsWith(QLatin1Char('['))) {
        // The last "]" closes the name, so "[a]b]" names "a]b". A "[" with no "]" falls through to
        // the entry test below.
        const qsizetype close = content.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Line::Kind::Section;
            line.name = trimmedBlanks(content.sliced(1, close - 1)).toString();
            return line;
        }
    }
    // The first "=" splits the line. The key is trimmed, but the value keeps its leading and
    // trailing blanks.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        line.kind = Line::Kind::Entry;
        line.name = trimmedBlanks(QStringView(text).first(equals)).toString();
        line.value = text.sliced(equals + 1);
    }
    return line;
}

// Only the first section of a name is found, so read and write never see a later duplicate.
qsizetype IniFile::findSection(QStringView section) const {
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines_.size()); ++i)
        if (lines_[i].kind == Line::Kind::Section && sameName(lines_[i].name, section)) return i;
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < static_cast<qsizetype>(lines_.size()) && lines_[i].kind != Line::Kind::Section) ++i;
    return i;
}

// The search stops at the next header, so a key in another section never matches.
qsizetype IniFile::findEntry(qsizetype header, QStringView key) const {
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Kind::Entry && sameName(lines_[i].name, key)) return i;
    return -1;
}

QString IniFile::read(QStringView section, QStringView key) const {
    const qsizetype header = findSection(section);
    if (header < 0) return kIniError;
    const qsizetype entry = findEntry(header, key);
    if (entry < 0) return kIniError;
    // An empty value, written or missing, answers kIniError like a missing key.
    const QStringView value = leftBytes(lines_[entry].value, kIniValueMaxBytes);
    if (value.isEmpty()) return kIniError;
    return Str_CutNul(value.toString());
}

Result<void> IniFile::write(const QString& section, const QString& key, const QString& value) {
    // Names with outer blanks are refused because parsing trims them and they would read back as
    // another name.
    if (section.isEmpty() || holdsLineBreak(section) || trimmedBlanks(section) != section)
        return unwritable(section);
    // A key with "=" would split at it. A key starting with "[" or ";" could read back as a
    // section or a comment.
    if (key.isEmpty() || holdsLineBreak(key) || trimmedBlanks(key) != key ||
        key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')))
        return unwritable(key);
    // The error names the key, since the value may be long.
    if (holdsLineBreak(value)) return unwritable(key);

    // What reading answers later: a character CP932 cannot hold is stored as "?".
    const QByteArray encodedValue = CodePage::cp932().encode(value).bytes;
    // Decoding the encoded bytes makes the cached value equal what parsing the saved file would
    // give.
    const QString storedValue = CodePage::cp932().decode(encodedValue);
    qsizetype header = findSection(section);
    if (header < 0) {
        Line line;
        line.kind = Line::Kind::Section;
        line.name = section;
        line.raw = "[" + CodePage::cp932().encode(section).bytes + "]";
        // A new section goes at the end of the file.
        lines_.push_back(std::move(line));
        header = static_cast<qsizetype>(lines_.size()) - 1;
    }
    if (const qsizetype entry = findEntry(header, key); entry >= 0) {
        // Keep the key as the file spells it; "=" is never part of a CP932 character.
        Line& line = lines_[entry];
        line.value = storedValue;
        // The bytes up to and including "=" are kept, so "Name = old" becomes "Name =new".
        line.raw = line.raw.first(line.raw.indexOf('=') + 1) + encodedValue;
        return {};
    }
    qsizetype at = header + 1;
    // A new key goes right after the section's last key, or after the header. Any blank or comment
    // lines after that key stay below it.
    for (qsizetype i = header + 1; i < sectionEnd(header); ++i)
        if (lines_[i].kind == Line::Kind::Entry) at = i + 1;
    Line line;
    line.kind = Line::Kind::Entry;
    line.name = key;
    line.value = storedValue;
    line.raw = CodePage::cp932().encode(key).bytes + "=" + encodedValue;
    lines_.insert(lines_.begin() + at, std::move(line));
    return {};
}

QByteArray IniFile::bytes() const {
    QByteArray out;
    for (const Line& line : lines_) {
        out += line.raw;
        out += "\r\n";
    }
    return out;
}

// Every line is CR LF ended, so saving a file that used bare LF rewrites all its line ends.
Result<void> IniFile::save(const QString& path) const { return writeFileAtomically(path, bytes()); }

QString Ini_Read(const QString& path, QStringView section, QStringView key) {
    const Result<IniFile> file = IniFile::load(path);
    // A file that cannot be read answers kIniError, the same as a missing key.
    return file ? file->read(section, key) : kIniError;
}

Result<void> Ini_Write(const QString& path, const QString& section, const QString& key, const QString& value) {
    Result<IniFile> file = IniFile::load(path);
    // A failed load stops the write, so an unreadable file is never replaced. Each call rereads
    // and rewrites the whole file.
    if (!file) return file.error();
    if (Result<void> written = file->write(section, key, value); !written) return written;
    return file->save(path);
}

}  // namespace tolvik

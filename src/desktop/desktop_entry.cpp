// Splitting a desktop entry's Exec value and putting the file in its place.

#include "desktop_entry.h"

#include <QFile>
#include <QStandardPaths>

namespace tolvik::desktop {

namespace {

// Splits an Exec value into words: blanks separate, double quotes group, and inside quotes
// a backslash takes the next character as it is.
QStringList splitExec(const QString& exec, QList<bool>& wasQuoted) {
    // The value a"b c"d x splits into ab cd (quoted) and x. A pair of quotes alone still makes an
    // empty word, because an opening quote starts a word. Outside quotes a backslash is an
    // ordinary character, and an unclosed quote runs to the end of the value.
    QStringList words;
    QString word;
    bool inWord = false, quoted = false, inQuotes = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec[++i];
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote anywhere in a word marks the whole word as quoted, which later keeps its
            // field codes from being expanded.
            inQuotes = inWord = quoted = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord) {
                words << word;
                wasQuoted << quoted;
            }
            word.clear();
            inWord = quoted = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words << word;
        wasQuoted << quoted;
    }
    return words;
}

}  // namespace

QStringList execCommandForFile(const QString& exec, const QString& file) {
    QList<bool> wasQuoted;
    const QStringList words = splitExec(exec, wasQuoted);
    QStringList command;
    bool fileUsed = false;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QString& word = words[w];
        // Quoted words go through as they are, so a %f inside quotes is not replaced.
        if (wasQuoted[w]) {
            command << word;
            continue;
        }
        // A field code standing alone as a word: the file is one whole argument.
        static const QStringList fileCodes{QStringLiteral("%f"), QStringLiteral("%F"),
                                           QStringLiteral("%u"), QStringLiteral("%U")};
        // Only the first field code takes the file and later ones are dropped, so app %f %U gives
        // the program and the file once.
        if (fileCodes.contains(word)) {
            if (!fileUsed) command << file;
            fileUsed = true;
            continue;
        }
        QString expanded;
        bool dropped = false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A lone % at the end of a word stays as it is.
            if (word[i] != QLatin1Char('%') || i + 1 == word.size()) {
                expanded += word[i];
                continue;
            }
            const QChar code = word[++i];
            if (code == QLatin1Char('%')) {
                expanded += code;
            } else if (QStringLiteral("fFuU").contains(code) && !fileUsed) {
                expanded += file;
                fileUsed = true;
            } else {
                dropped = true;
            }
        }
        // A word made only of dropped codes, such as %i, disappears, while --icon=%i stays as
        // --icon=.
        if (!expanded.isEmpty() || !dropped) command << expanded;
    }
    // With no program left, the result is empty even though a file was given, and the file is not
    // added.
    if (command.isEmpty()) return {};
    if (!fileUsed) command << file;
    return command;
}

QString desktopEntryExec(const QString& desktopId) {
    // An id holding a slash is refused, so only names inside the application folders are looked
    // up.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/'))) return {};
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Keys are read only inside [Desktop Entry]; any other group header ends it until that
            // group appears again.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        } else if (inMainGroup && line.startsWith(QLatin1String("Exec"))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // The key before the equals sign must be exactly Exec after trimming, so ExecFoo= or
            // Exec[x]= is passed over; the first match wins.
            if (equals > 0 && line.left(equals).trimmed() == QLatin1String("Exec"))
                return line.mid(equals + 1).trimmed();
        }
    }
    return {};
}

}  // namespace tolvik::desktop

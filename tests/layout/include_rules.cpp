// Reads the quoted includes of the listed folders and checks them against the folder order.

#include "include_rules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace tolvik::test {

namespace {

// Folders that may use fewer folders than the order allows, with the ones they may use.
const QHash<QString, QStringList> kRestricted = {
    {QStringLiteral("tools/mkmdb"), {QStringLiteral("tools/mkmdb"), QStringLiteral("src/common")}},
};


struct Include {
    QString file;  // relative to the source folder
    int line = 0;
    QString spelled;
    QString target;  // relative to the source folder
};

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The listed folder holding `path`, the deepest where a room and its folder are both listed, or
// an empty string.
QString folderOf(const QString& path, const QStringList& folders) {
    QString holder;
    for (const QString& folder : folders)
        if (path.startsWith(folder + u'/') && folder.size() > holder.size()) holder = folder;
    return holder;
}

// The file an include names, relative to the source folder; empty when it is none of ours
// (a generated form header, say). It is looked for as the compiler looks: beside the including
// file, then from src/, then from the top of the including file's own folder (tools use theirs).
QString resolve(const QDir& source, const QString& includingFile, const QString& folder,
                const QString& spelled) {
    const QStringList candidates{QFileInfo(includingFile).path() + u'/' + spelled,
                                 QStringLiteral("src/") + spelled, folder + u'/' + spelled};
    for (const QString& candidate : candidates) {
        const QString clean = QDir::cleanPath(candidate);
        if (QFileInfo(source.filePath(clean)).isFile()) return clean;
    }
    return {};
}

QList<Include> includesOf(const QDir& source, const QString& file, const QString& folder) {
    static const QRegularExpression kInclude(QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)\")"));
    QList<Include> includes;
    const QStringList lines = readText(source.filePath(file)).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const auto match = kInclude.match(lines[i]);
        if (!match.hasMatch()) continue;
        const QString spelled = match.captured(1);
        includes.append({file, i + 1, spelled, resolve(source, file, folder, spelled)});
    }
    return includes;
}

QStringList sourceFiles(const QDir& source, const QString& folder) {
    QStringList files;
    QDirIterator it(source.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(source.relativeFilePath(it.next()));
    std::sort(files.begin(), files.end());
    return files;
}

QString unitOf(const QString& path) {
    const QFileInfo info(path);
    return info.path() + u'/' + info.completeBaseName();
}

QString where(const Include& include) {
    return QStringLiteral("%1:%2 includes \"%3\"").arg(include.file).arg(include.line).arg(include.spelled);
}

}  // namespace

QStringList listedFolders(const QString& sourceDir) {
    static const QRegularExpression kList(QStringLiteral(R"(set\(\s*TOLVIK_FOLDERS\s+([^)]*)\))"));
    const auto match = kList.match(readText(QDir(sourceDir).filePath(QStringLiteral("CMakeLists.txt"))));
    if (!match.hasMatch()) return {};
    QStringList folders;
    for (const QString& line : match.captured(1).split(u'\n')) {
        const QString word = line.section(u'#', 0, 0).trimmed();
        if (!word.isEmpty()) folders.append(word);
    }
    return folders;
}

QStringList includeRuleBreaks(const QString& sourceDir) {
    const QDir source(sourceDir);
    const QStringList folders = listedFolders(sourceDir);
    if (folders.isEmpty()) return {QStringLiteral("CMakeLists.txt lists no TOLVIK_FOLDERS")};

    QStringList breaks;
    QList<Include> includes;
    for (const QString& top : {QStringLiteral("src"), QStringLiteral("tools")}) {
        for (const QString& file : sourceFiles(source, top)) {
            const QString folder = folderOf(file, folders);
            if (folder.isEmpty())
                breaks.append(QStringLiteral("%1 is in no folder of TOLVIK_FOLDERS").arg(file));
            else
                includes.append(includesOf(source, file, folder));
        }
    }

    // The first include from each file unit to another, for the pairs that include each other.
    QHash<QString, QHash<QString, Include>> unitIncludes;
    for (const Include& include : std::as_const(includes)) {
        if (include.target.isEmpty()) continue;
        const QString from = folderOf(include.file, folders);
        const QString to = folderOf(include.target, folders);
        if (folders.indexOf(to) > folders.indexOf(from))
            breaks.append(QStringLiteral("%1: %2 comes after %3").arg(where(include), to, from));
        else if (kRestricted.contains(from) && !kRestricted[from].contains(to))
            breaks.append(QStringLiteral("%1: %2 uses only %3")
                              .arg(where(include), from, kRestricted[from].join(QStringLiteral(", "))));

        const QString fromUnit = unitOf(include.file);
        const QString toUnit = unitOf(include.target);
        if (fromUnit != toUnit && !unitIncludes[fromUnit].contains(toUnit))
            unitIncludes[fromUnit].insert(toUnit, include);
    }
    for (auto from = unitIncludes.cbegin(); from != unitIncludes.cend(); ++from) {
        for (auto to = from->cbegin(); to != from->cend(); ++to) {
            if (from.key() >= to.key()) continue;
            const auto back = unitIncludes.constFind(to.key());
            if (back == unitIncludes.cend() || !back->contains(from.key())) continue;
            breaks.append(QStringLiteral("%1 and %2: they include each other")
                              .arg(where(to.value()), where(back->value(from.key()))));
        }
    }
    std::sort(breaks.begin(), breaks.end());
    return breaks;
}

}  // namespace tolvik::test

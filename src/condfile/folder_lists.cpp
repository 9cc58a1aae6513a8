// Mount points and folder chains for the browser's lists.

#include "condfile/folder_lists.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace tolvik::condfile {

namespace {

// File systems that hold the kernel's and the system's state, never a user's files.
bool isSystemFileSystem(const QByteArray& type) {
    static const QList<QByteArray> system{
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup", "cgroup2", "securityfs", "pstore",
        "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "binfmt_misc", "bpf",
        "autofs", "efivarfs", "nsfs", "ramfs", "squashfs", "overlay", "rpc_pipefs", "selinuxfs"};
    return system.contains(type);
}

bool isSystemPlace(const QString& root) {
    for (const char* place : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib"}) {
        const QString prefix = QString::fromLatin1(place);
        // Each prefix matches only itself or a path below it, so "/devices" is not taken for
        // "/dev". The first matching prefix decides: "/run/media/usb" matches "/run" but is kept,
        // because removable media are mounted under "/run/media/".
        if (root == prefix || root.startsWith(prefix + QLatin1Char('/'))) return !root.startsWith(QStringLiteral("/run/media/"));
    }
    return false;
}

bool holds(const QString& root, const QString& folder) {
    // The root "/" holds every folder. The "/" appended to other roots stops "/home/ab" from
    // holding "/home/abc".
    return folder == root || root == QStringLiteral("/") || folder.startsWith(root + QLatin1Char('/'));
}

}  // namespace

QString cleanFolder(const QString& folder) {
    // absolutePath resolves a relative folder against the current directory, and cleanPath then
    // drops ".", ".." and doubled or final slashes. Symbolic links are left as they are.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool canList(const QString& folder) {
    const QFileInfo info(folder);
    // Read permission lets the names be listed, and execute permission lets the folder be entered.
    // Both are needed before the list can show it.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

QList<QString> driveRoots(const QString& homeFolder) {
    // The home folder and "/" always lead the list, even when no mounted volume passes the filter
    // below.
    QList<QString> roots{cleanFolder(homeFolder), QStringLiteral("/")};
    QList<QString> mounted;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = cleanFolder(volume.rootPath());
        if (!volume.isValid() || !volume.isReady() || isSystemFileSystem(volume.fileSystemType()) ||
            isSystemPlace(root) || !canList(root))
            continue;
        mounted << root;
    }
    // Mounted roots are sorted by path and appended after the first two. Any root already present,
    // such as "/" or a home folder that is its own mount, is skipped, so each root appears once.
    std::sort(mounted.begin(), mounted.end());
    for (const QString& root : mounted)
        if (!roots.contains(root)) roots << root;
    return roots;
}

QString driveOf(const QString& folder, const QList<QString>& roots) {
    const QString clean = cleanFolder(folder);
    QString best;
    for (const QString& root : roots)
        if (holds(root, clean) && (best.isEmpty() || root.size() > best.size())) best = root;
    return best.isEmpty() && !roots.isEmpty() ? roots.front() : best;
}

QList<FolderEntry> folderEntries(const QString& folder) {
    const QString clean = cleanFolder(folder);
    QList<FolderEntry> entries{{QStringLiteral("/"), QStringLiteral("/"), 0, true}};
    QString path;
    // For "/home/u" this adds "/home" at depth 1 and "/home/u" at depth 2 after the root at depth
    // 0. Each depth is the number of entries already in the list.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        entries.append({path, part, static_cast<int>(entries.size()), true});
    }
    const int depth = static_cast<int>(entries.size());
    const QDir dir(clean);
    // Sub-folders sit one level below the folder itself and sort by name in the user's locale. A
    // folder that cannot be read adds none.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::LocaleAware))
        entries.append({dir.filePath(name), name, depth, false});
    return entries;
}

}  // namespace tolvik::condfile

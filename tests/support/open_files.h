// Whether the process holds files in a folder, removed and unnamed files included.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <chrono>
#include <thread>

#include <dirent.h>
#include <unistd.h>

namespace tolvik::test {

// True while a descriptor of this process refers to a file in `folder`, a removed or unnamed
// one included.
inline bool holdsAFileIn(const QString& folder) {
    const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors) return false;
    bool holds = false;
    while (const dirent* entry = ::readdir(descriptors)) {
        char target[4096];
        const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        holds = holds || (length > 0 && QByteArray(target, length).startsWith(prefix));
    }
    ::closedir(descriptors);
    return holds;
}

// True once the process holds no file in `folder`; waits up to five seconds, since large
// files are let go on another thread.
inline bool letsGoOfEveryFileIn(const QString& folder) {
    QElapsedTimer waited;
    waited.start();
    while (holdsAFileIn(folder)) {
        if (waited.hasExpired(5000)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tolvik::test

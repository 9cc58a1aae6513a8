// Starting programs through QProcess and documents through xdg-open and xdg-mime.

#include "desktop_launcher.h"

#include "desktop/desktop_entry.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace tolvik::desktop {

namespace {

class WatchedProcess final : public RunningProgram {
public:
    explicit WatchedProcess(std::unique_ptr<QProcess> process) : process_(std::move(process)) {}

    ProgramEnd waitForEnd() override {
        process_->waitForFinished(-1);
        return {process_->exitStatus() == QProcess::CrashExit, process_->exitCode(),
                QString::fromLocal8Bit(process_->readAllStandardError())};
    }

private:
    std::unique_ptr<QProcess> process_;
};

// The desktop entry id of the default application for a MIME type; empty when none is set
// or xdg-mime is missing.
QString defaultApplicationFor(const QString& mimeType) {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit) return {};
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

// The full path of the program a desktop entry runs; empty when it names none that is there.
QString programOfDesktopEntry(const QString& desktopId) {
    const QStringList command = execCommandForFile(desktopEntryExec(desktopId), QString());
    if (command.isEmpty()) return {};
    return QStandardPaths::findExecutable(command.first());
}

// Whether the document is itself a program, which the desktop would run rather than open.
bool isProgram(const QFileInfo& document, const QMimeType& type) {
    static const QStringList kProgramTypes = {
        QStringLiteral("application/x-executable"), QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"), QStringLiteral("application/x-shellscript")};
    if (!document.isFile() || !document.isExecutable()) return false;
    return std::any_of(kProgramTypes.begin(), kProgramTypes.end(),
                       [&](const QString& name) { return type.inherits(name); });
}

}  // namespace

bool DesktopLauncher::start(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

std::unique_ptr<RunningProgram> DesktopLauncher::startWatched(const QString& program,
                                                             const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process->start(program, arguments);
    if (!process->waitForStarted()) return nullptr;
    return std::make_unique<WatchedProcess>(std::move(process));
}

bool DesktopLauncher::openWithDefaultApplication(const QString& document) {
    return QProcess::startDetached(QStringLiteral("xdg-open"), {document});
}

bool DesktopLauncher::openInTextEditor(const QString& file) {
    const QString exec = desktopEntryExec(defaultApplicationFor(QStringLiteral("text/plain")));
    QStringList command = execCommandForFile(exec, file);
    if (command.isEmpty()) return false;
    const QString program = command.takeFirst();
    return QProcess::startDetached(program, command);
}

Association DesktopLauncher::findAssociation(const QString& document) {
    const QFileInfo info(document);
    if (!info.dir().exists()) return {3, {}};
    if (!info.exists()) return {2, {}};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (isProgram(info, type)) return {33, info.absoluteFilePath()};
    const QString desktopId = defaultApplicationFor(type.name());
    if (desktopId.isEmpty()) return {31, {}};
    return {33, programOfDesktopEntry(desktopId)};
}

}  // namespace tolvik::desktop

#include "desktop_launcher.h"

#include "desktop/desktop_entry.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>

namespace tolvik::desktop {

namespace {

class WatchedProcess final : public RunningProgram {
public:
    explicit WatchedProcess(std::unique_ptr<QProcess> process) : process_(std::move(process)) {}

    bool finished() override {
        return process_->state() == QProcess::NotRunning || process_->waitForFinished(0);
    }

    ProgramEnd end() override {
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
    const QString application =
        defaultApplicationFor(QMimeDatabase().mimeTypeForFile(info).name());
    if (application.isEmpty()) return {31, {}};
    return {33, application};
}

}  // namespace tolvik::desktop

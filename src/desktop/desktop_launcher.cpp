// Starting programs through QProcess and documents through xdg-open and xdg-mime.

#include "desktop_launcher.h"

#include "desktop/desktop_entry.h"

#include <QDir>
#include <QElapsedTimer>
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

// An opener that fails within this time failed to find an application for the document; a
// later end is the end of the application it ran in the foreground, whatever its exit code.
constexpr qint64 kOpenerVerdictMs = 10000;

// Desktop text editors looked for, in this order, when the desktop names no default one.
const QStringList kCommonTextEditors{
    QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"),   QStringLiteral("kate"),
    QStringLiteral("kwrite"),            QStringLiteral("mousepad"), QStringLiteral("pluma"),
    QStringLiteral("xed"),               QStringLiteral("featherpad"), QStringLiteral("leafpad")};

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

DesktopLauncher::~DesktopLauncher() {
    for (QProcess* opener : openers_.findChildren<QProcess*>()) opener->disconnect();
}

void DesktopLauncher::openWithDefaultApplication(const QString& document, std::function<void()> failed) {
    auto* opener = new QProcess(&openers_);
    // Nobody reads what the opener or an application it runs in the foreground writes.
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer since;
    since.start();
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failed, since](int exitCode, QProcess::ExitStatus status) {
                         if ((status != QProcess::NormalExit || exitCode != 0) && since.elapsed() < kOpenerVerdictMs &&
                             failed)
                             failed();
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        if (failed) failed();
        opener->deleteLater();
    });
    opener->start(QStringLiteral("xdg-open"), {document});
}

bool DesktopLauncher::openInTextEditor(const QString& file) {
    const QString exec = desktopEntryExec(defaultApplicationFor(QStringLiteral("text/plain")));
    QStringList command = execCommandForFile(exec, file);
    if (!command.isEmpty()) {
        const QString program = command.takeFirst();
        if (QProcess::startDetached(program, command)) return true;
    }
    return std::any_of(kCommonTextEditors.begin(), kCommonTextEditors.end(), [&file](const QString& editor) {
        const QString program = QStandardPaths::findExecutable(editor);
        return !program.isEmpty() && QProcess::startDetached(program, {file});
    });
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

QStringList DesktopLauncher::defaultApplicationCommand(const QString& document) {
    const QString type = QMimeDatabase().mimeTypeForFile(QFileInfo(document)).name();
    return execCommandForFile(desktopEntryExec(defaultApplicationFor(type)), document);
}

}  // namespace tolvik::desktop

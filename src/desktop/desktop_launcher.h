#pragma once

// The Launcher of the Linux desktop: QProcess, xdg-open and xdg-mime.

#include "desktop/launcher.h"

#include <QObject>

namespace tolvik::desktop {

// The Launcher of the Linux desktop: programs through QProcess with argument lists, documents
// through xdg-open, associations and the default text editor through xdg-mime.
class DesktopLauncher final : public Launcher {
public:
    DesktopLauncher() = default;
    // Openers still waiting are no longer heard; what they started keeps running.
    ~DesktopLauncher() override;
    DesktopLauncher(const DesktopLauncher&) = delete;
    DesktopLauncher& operator=(const DesktopLauncher&) = delete;

    bool start(const QString& program, const QStringList& arguments) override;
    std::unique_ptr<RunningProgram> startWatched(const QString& program,
                                                 const QStringList& arguments) override;
    void openWithDefaultApplication(const QString& document, std::function<void()> failed) override;
    bool openInTextEditor(const QString& file) override;
    Association findAssociation(const QString& document) override;
    QStringList defaultApplicationCommand(const QString& document) override;

private:
    // The xdg-open processes not yet ended: the generic desktop's opener stays until the
    // application it started ends.
    QObject openers_;
};

}  // namespace tolvik::desktop

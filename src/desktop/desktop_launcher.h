#pragma once

// The Launcher of the Linux desktop: QProcess, xdg-open and xdg-mime.

#include "desktop/launcher.h"

namespace tolvik::desktop {

// The Launcher of the Linux desktop: programs through QProcess with argument lists, documents
// through xdg-open, associations and the default text editor through xdg-mime.
class DesktopLauncher final : public Launcher {
public:
    bool start(const QString& program, const QStringList& arguments) override;
    std::unique_ptr<RunningProgram> startWatched(const QString& program,
                                                 const QStringList& arguments) override;
    bool openWithDefaultApplication(const QString& document) override;
    bool openInTextEditor(const QString& file) override;
    Association findAssociation(const QString& document) override;
};

}  // namespace tolvik::desktop

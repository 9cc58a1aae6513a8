#pragma once

// The program and arguments a desktop entry's Exec value runs on a file.

#include <QString>
#include <QStringList>

namespace tolvik::desktop {

// The program and arguments that a desktop entry's Exec value runs on one file, quoting and
// escapes read as the desktop entry format defines them: the file takes the place of the
// field code %f, %F, %u or %U, or comes last when the value has none; the other field codes
// are dropped and %% is a percent sign. Empty when the value names no program.
QStringList execCommandForFile(const QString& exec, const QString& file);

// The Exec value of the desktop entry with this id ("org.gnome.TextEditor.desktop"), looked
// up in the user's and the system's application folders; empty when there is none.
QString desktopEntryExec(const QString& desktopId);

}  // namespace tolvik::desktop

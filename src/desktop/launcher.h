#pragma once

// The seam through which the program starts other programs and opens documents.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tolvik::desktop {

// How a watched program ended.
struct ProgramEnd {
    bool crashed = false;   // killed by a signal: no exit code
    int exitCode = 0;
    QString standardError;  // everything it wrote there, for the user to read
    bool succeeded() const { return !crashed && exitCode == 0; }
};

// A program started by a Launcher, watched until it ends.
class RunningProgram {
public:
    virtual ~RunningProgram() = default;
    // Blocks until the program has ended and tells how: called on the thread that started it,
    // a worker's while a window waits.
    virtual ProgramEnd waitForEnd() = 0;
};

// What a FindExecutable-style lookup answers: a code above 32 and the full path of the program
// found, or one of the error codes (2 no such file, 3 no such folder, 31 no application
// associated). A document that is itself a program is its own program, as there.
struct Association {
    int code = 0;
    QString application;  // empty when the program's path cannot be told
    bool found() const { return code > 32; }
};

// Starting other programs. Every argument is handed to the program as it is, never through a
// shell, so a file name with blanks is one argument and no file name can run a command.
// The desktop decides how a started program's window appears.
class Launcher {
public:
    virtual ~Launcher() = default;

    // Starts without waiting; false when the program cannot be started.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;

    // Starts a program to be waited for, keeping what it writes on standard error; null when
    // it cannot be started.
    virtual std::unique_ptr<RunningProgram> startWatched(const QString& program,
                                                         const QStringList& arguments) = 0;

    // Opens a document with the desktop's default application for its type: what the
    // "start.exe" command followed by a file name does on the systems the settings come from.
    // The desktop's opener answers after it has looked for an application, so `failed` runs
    // later, on this thread, when the opener cannot be started or reports that it found no
    // way to open the document; it is never run once the document is open.
    virtual void openWithDefaultApplication(const QString& document, std::function<void()> failed) = 0;

    // Opens a file in a text editor of the desktop: its default one for text files, else one
    // of the common editors found on the machine; what "NOTEPAD" followed by a file name does
    // there, the fallback when the default application cannot open the file. False when no
    // editor could be started.
    virtual bool openInTextEditor(const QString& file) = 0;

    // The program that opens a document: the one associated with its type.
    virtual Association findAssociation(const QString& document) = 0;

    // The command (program first) that the desktop's default application for the document's
    // type runs on it; empty when the desktop names none.
    virtual QStringList defaultApplicationCommand(const QString& document) = 0;
};

}  // namespace tolvik::desktop

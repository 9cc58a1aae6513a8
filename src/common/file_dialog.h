// The file dialog seam: what a window asks of a file dialog, where the dialog starts, and the
// interface the desktop program and the tests answer it through.
#pragma once

#include <QFlags>
#include <QList>
#include <QString>

namespace tolvik {

// One choice of the dialog's type list: the text the user sees and the files it shows.
struct FileFilter {
    QString description;  // "Access MDB(*.mdb)"
    QString pattern;      // "*.mdb"
};

enum class FileDialogOption {
    FileMustExist = 0x1,    // choosing a file to read: only existing files are accepted
    OverwritePrompt = 0x2,  // choosing a file to write: an existing one is confirmed first
};
Q_DECLARE_FLAGS(FileDialogOptions, FileDialogOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileDialogOptions)

struct FileDialogRequest {
    QString title;
    QList<FileFilter> filters;  // the first one is selected when the dialog opens
    QString currentPath;        // the path in the caller's box, "" for none
    FileDialogOptions options;
};

// The folder a dialog opens in and the name it shows filled in.
struct FileDialogStart {
    QString folder;
    QString fileName;
    friend bool operator==(const FileDialogStart&, const FileDialogStart&) = default;
};

// Splits the current path at its last "/": the folder before it (without the "/") and the
// name after it. An empty path, or a bare name without a folder, starts in the files folder
// (where the program takes bare names: the user's, never the install folder), the bare name
// filled in; a relative folder is taken inside the files folder.
FileDialogStart fileDialogStart(const QString& currentPath, const QString& filesFolder);

// The pattern as a file dialog matches it. A pattern made of an extension alone ("csv")
// stands for the files with that extension: shown as it is, it would match only a file
// named exactly "csv" and the list would look empty.
QString matchingPattern(const QString& pattern);

// Shows a file dialog. Answers the chosen path, or "" when the user cancels.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual QString Dlg_FileOpen(const FileDialogRequest& request) = 0;
};

}  // namespace tolvik

// The condition file browser's behaviour: the file list with comments, picking, loading,
// saving, deleting and copying, and making a folder; no widgets.
#pragma once

#include "app/app_state.h"
#include "common/file_dialog.h"
#include "common/prompter.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolvik::condfile {

// One line of the browser's file list.
struct ListedFile {
    QString name;     // without its folder
    QString comment;  // the comment line of a condition file; "" for any other file
    // The name padded or cut to 16 columns of the fixed-pitch list (a full-width character
    // takes two), two blanks, the comment.
    QString text() const;
};

// The files of a folder whose names end in ".tkd" in any letter case, empty ones left out,
// sorted by name, with their comments.
QList<ListedFile> listConditionFiles(const QString& folder);

// The folder with a final "/" and the name after it.
QString composedPath(const QString& folder, const QString& name);

// Whether a path ends in ".tkd" in any letter case.
bool hasConditionExtension(const QString& path);

// What the browser is shown for: the main window's "読　込" and the selection dialog's load a
// file into the state, the main window's "保　存" saves the state.
enum class BrowserMode { Load, Save };

// The browser of one showing, in one mode; WorkFolder follows every move to another folder.
// Every action leaves its text for the status line in message() ("" for none).
class ConditionFileBrowser {
public:
    ConditionFileBrowser(BrowserMode mode, app::AppState& state, Prompter& prompter, FileDialogs& fileDialogs,
                         QString homeFolder);

    bool saving() const { return saving_; }
    const QString& folder() const { return folder_; }
    const QList<ListedFile>& files() const { return files_; }
    const QString& chosenPath() const { return chosenPath_; }
    const QString& message() const { return message_; }

    // Shows WorkFolder; the home folder, with a message, when WorkFolder cannot be listed.
    void open();
    // Moves to a folder chosen in the folder or drive list; a folder that cannot be listed
    // is refused with a message and the browser stays where it was.
    void changeFolder(const QString& folder);
    // After the folder dialog: shows WorkFolder, which it may have moved.
    void returnToWorkFolder();
    // Reads the folder's files again, clearing the chosen path and the status line.
    void File_View();

    // A click on a line of the file list (-1: none): the chosen path becomes that file, and
    // the answer is what the name and comment boxes show.
    std::optional<ListedFile> pick(int index);
    // Enter in the name box: the chosen path becomes the typed name, trimmed.
    void chooseTypedName(const QString& typedName);

    enum class Outcome { Stay, StayMendName, Close };
    // "実行": loads the chosen file into the state, or saves the state under the typed name
    // with the typed comment. A file that cannot be read or written keeps the browser open
    // with the reason; the state, and a file that was there before, are then unchanged.
    Outcome execute(const QString& typedName, const QString& typedComment);
    // "ファイル削除" and "ファイル複写" of the chosen file, each after its question.
    void remove();
    void copy();

private:
    void show(const QString& folder);
    void choose(const QString& name);
    bool chosenFileExists() const;
    // Whether a file with content is chosen; if not, says so as the message.
    bool requireChosenFile();

    app::AppState& state_;
    Prompter& prompter_;
    FileDialogs& fileDialogs_;
    QString homeFolder_;
    bool saving_;
    QString folder_;
    QList<ListedFile> files_;
    QString chosenPath_;
    QString message_;
};

// The folder dialog's "実行": makes the folder `name` (as typed) in `parentFolder` after the
// question. WorkFolder becomes the parent (with a final "/") once the name is given, and the
// new folder once it is made. Answers the status line's text, or nothing when the folder was
// made and the dialog closes; a declined question answers "" and the dialog stays.
std::optional<QString> makeFolder(const QString& parentFolder, const QString& name, app::AppState& state,
                                  Prompter& prompter);

}  // namespace tolvik::condfile

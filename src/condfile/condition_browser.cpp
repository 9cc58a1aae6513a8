// Lists, loads, saves, deletes and copies condition files for the browser window.

#include "condfile/condition_browser.h"

#include "common/text_file.h"
#include "common/text_utils.h"
#include "condfile/condition_file.h"
#include "condfile/folder_lists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tolvik::condfile {

namespace {

// The name column is measured in CP932 bytes, as leftBytes and Str_ByteLen count them.
constexpr int kNameColumns = 16;

// Nothing for a file that is not a whole condition file: it cannot be loaded either.
QString commentOf(const QString& path) {
    // Any read or parse failure gives "", so such a file is listed with an empty comment.
    const Result<QByteArray> bytes = readRegularFile(path);
    if (!bytes) return {};
    const Result<ConditionFileContent> content = parseConditionFile(*bytes);
    return content.ok() ? content->comment.value_or(QString()) : QString();
}

// Replaces the target only once the whole copy is written, so a failed copy leaves it whole.
Result<void> copyFile(const QString& source, const QString& target) {
    const Result<QByteArray> bytes = readRegularFile(source);
    // Copy errors carry -1 as their number, with the message of the read or of the QSaveFile.
    if (!bytes) return Error{-1, bytes.error().message};
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit())
        return Error{-1, out.errorString()};
    return {};
}

}  // namespace

QString ListedFile::text() const {
    // The name is cut to 16 bytes without splitting a character and then filled with blanks to 16.
    // A 17-byte name ending in a double-byte character keeps 15 bytes and gets one blank.
    QString column = leftBytes(name, kNameColumns).toString();
    column += QString(kNameColumns - Str_ByteLen(column), QLatin1Char(' '));
    return column + QStringLiteral("  ") + comment;
}

QList<ListedFile> listConditionFiles(const QString& folder) {
    QList<ListedFile> files;
    const QDir dir(folder);
    // Without QDir::CaseSensitive the pattern matches ".TKD" too, which a save accepts.
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.tkd")}, QDir::Files, QDir::Name)) {
        // Empty files are left out of the list; requireChosenFile refuses them as well.
        if (info.size() == 0) continue;
        files.append({info.fileName(), commentOf(info.filePath())});
    }
    return files;
}

QString composedPath(const QString& folder, const QString& name) { return withFinalSlash(folder) + name; }

bool hasConditionExtension(const QString& path) { return path.right(4).toUpper() == QStringLiteral(".TKD"); }

ConditionFileBrowser::ConditionFileBrowser(BrowserMode mode, app::AppState& state, Prompter& prompter,
                                           FileDialogs& fileDialogs, QString homeFolder)
    : state_(state),
      prompter_(prompter),
      fileDialogs_(fileDialogs),
      homeFolder_(std::move(homeFolder)),
      saving_(mode == BrowserMode::Save) {}

void ConditionFileBrowser::open() {
    // When WorkFolder cannot be listed, the home folder is shown but WorkFolder itself is not
    // changed.
    if (canList(state_.WorkFolder)) {
        show(state_.WorkFolder);
        return;
    }
    show(homeFolder_);
    // The message is set after show(), because File_View clears it.
    message_ = QStringLiteral("フォルダ %1 を開けません").arg(state_.WorkFolder);
}

void ConditionFileBrowser::changeFolder(const QString& folder) {
    if (!canList(folder)) {
        message_ = QStringLiteral("フォルダ %1 を開けません").arg(folder);
        return;
    }
    show(folder);
    // WorkFolder takes the cleaned folder_, not the argument as it was passed.
    state_.WorkFolder = folder_;
}

void ConditionFileBrowser::returnToWorkFolder() {
    // A WorkFolder that cannot be listed leaves the browser where it is, without a message.
    if (canList(state_.WorkFolder)) show(state_.WorkFolder);
}

void ConditionFileBrowser::show(const QString& folder) {
    folder_ = cleanFolder(folder);
    File_View();
}

void ConditionFileBrowser::File_View() {
    // The chosen path is cleared because it may no longer be among the files just listed.
    chosenPath_.clear();
    message_.clear();
    files_ = listConditionFiles(folder_);
}

void ConditionFileBrowser::choose(const QString& name) {
    // Every choice also sets WorkFolder to the folder shown, with a final "/".
    state_.WorkFolder = withFinalSlash(folder_);
    chosenPath_ = state_.WorkFolder + name;
}

std::optional<ListedFile> ConditionFileBrowser::pick(int index) {
    message_.clear();
    // Any index out of range, -1 among them, leaves nothing chosen.
    if (index < 0 || index >= files_.size()) {
        chosenPath_.clear();
        return std::nullopt;
    }
    // The whole name, also where the list shows it cut to its column.
    choose(files_[index].name);
    return files_[index];
}

void ConditionFileBrowser::chooseTypedName(const QString& typedName) { choose(typedName.trimmed()); }

bool ConditionFileBrowser::chosenFileExists() const {
    return !chosenPath_.isEmpty() && QFileInfo(chosenPath_).isFile();
}

bool ConditionFileBrowser::requireChosenFile() {
    if (chosenFileExists() && QFileInfo(chosenPath_).size() > 0) return true;
    message_ = QStringLiteral("ファイルを指定してください");
    return false;
}

ConditionFileBrowser::Outcome ConditionFileBrowser::execute(const QString& typedName, const QString& typedComment) {
    message_.clear();
    // Loading ignores the typed name and comment; only the chosen path is read.
    if (!saving_) {
        if (!chosenFileExists()) {
            message_ = QStringLiteral("ファイルを選択してください");
            return Outcome::Stay;
        }
        const Result<void> read = readConditionFile(chosenPath_, state_);
        if (!read.ok()) {
            message_ = read.error().message;
            return Outcome::Stay;
        }
        return Outcome::Close;
    }

    // The name is used exactly as passed here; only chooseTypedName trims it.
    choose(typedName);
    if (!hasConditionExtension(chosenPath_)) {
        message_ = QStringLiteral("識別子は'.tkd'を指定してください");
        return Outcome::StayMendName;
    }
    // Any answer other than Yes keeps the browser open and leaves the existing file unwritten.
    if (QFileInfo::exists(chosenPath_) &&
        prompter_.show(QStringLiteral("条件ファイルが既に存在します。\r上書きしますか？"), PromptButtons::YesNo,
                       PromptIcon::None) != PromptAnswer::Yes)
        return Outcome::Stay;
    state_.CondComment = typedComment;
    const Result<int> written = writeConditionFile(chosenPath_, state_);
    if (!written.ok()) {
        message_ = QStringLiteral("条件ファイルを保存できません: ") + written.error().message;
        return Outcome::Stay;
    }
    // The count is the number of characters written as "?", so 0 needs no warning.
    if (*written > 0)
        prompter_.show(QStringLiteral("Shift-JIS で表せない %1 文字を「?」に置き換えて保存しました").arg(*written),
                       PromptButtons::Ok, PromptIcon::Exclamation);
    return Outcome::Close;
}

void ConditionFileBrowser::remove() {
    message_.clear();
    if (!requireChosenFile()) return;
    if (prompter_.show(chosenPath_ + QStringLiteral("　を削除しますか？"), PromptButtons::YesNo, PromptIcon::None) !=
        PromptAnswer::Yes)
        return;
    QFile file(chosenPath_);
    const bool removed = file.remove();
    // The reason is taken before File_View refreshes the list, and the message is set after it,
    // because File_View clears the message.
    const QString reason = file.errorString();
    File_View();
    if (!removed) message_ = QStringLiteral("ファイルを削除できません: ") + reason;
}

void ConditionFileBrowser::copy() {
    message_.clear();
    if (!requireChosenFile()) return;
    const QString source = chosenPath_;
    // File names keep their letter case: on this system two names that differ in it are two files.
    const QString target = fileDialogs_.Dlg_FileOpen(
        {QStringLiteral("コピー先ファイル名の指定"),
         {{QStringLiteral("ＳＱＬ条件ファイル(*.tkd)"), QStringLiteral("*.tkd")}},
         source,
         FileDialogOption::OverwritePrompt});
    if (target.isEmpty()) return;
    // Both paths go through cleanFolder before they are compared, so two spellings of the same
    // path are refused.
    if (cleanFolder(target) == cleanFolder(source)) {
        message_ = QStringLiteral("コピー元とコピー先のファイル名が同じです");
        return;
    }
    if (prompter_.show(source + QStringLiteral("　を ") + target + QStringLiteral("にコピーしますか？"),
                       PromptButtons::YesNo, PromptIcon::None) != PromptAnswer::Yes)
        return;
    // File_View runs after the copy so that a target in this folder shows up in the list; the
    // failure message is set afterwards because File_View clears it.
    const Result<void> copied = copyFile(source, target);
    File_View();
    if (!copied.ok()) message_ = QStringLiteral("ファイルを複写できません: ") + copied.error().message;
}

std::optional<QString> makeFolder(const QString& parentFolder, const QString& name, app::AppState& state,
                                  Prompter& prompter) {
    // A blank name answers a message and leaves WorkFolder as it was.
    if (name.trimmed().isEmpty()) return QStringLiteral("フォルダ名を指定してください");
    state.WorkFolder = withFinalSlash(parentFolder);
    const QString path = state.WorkFolder + name;
    if (prompter.show(path + QStringLiteral("のフォルダを作成しますか"), PromptButtons::YesNo, PromptIcon::None) !=
        PromptAnswer::Yes)
        return QString();
    // When mkdir fails (for example when the folder already exists), WorkFolder stays the parent
    // that was set above.
    if (!QDir().mkdir(path)) return QStringLiteral("フォルダの作成に失敗しました");
    state.WorkFolder = cleanFolder(path);
    return std::nullopt;
}

}  // namespace tolvik::condfile

// Reading and writing tolvik.ini: the sections and keys, their defaults and their checks.

#include "settings.h"

#include "app/program_places.h"
#include "common/blanks.h"
#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/text_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>
#include <variant>

namespace tolvik::app {

namespace {

const QString kEnvironmentSection = QStringLiteral("環境設定");
const QString kConverterSection = QStringLiteral("外部連携");
const QString kOn = QStringLiteral("ON");
const QString kOff = QStringLiteral("OFF");
// The folders chosen for linked tables' back-ends, one a key ("フォルダ1", "フォルダ2", ...):
// a section of its own, which the keys above never share.
const QString kLinkSection = QStringLiteral("リンクテーブル");
const QString kLinkFolderKey = QStringLiteral("フォルダ%1");
const QString kShiftJis = QStringLiteral("SJIS");
const QString kUtf8 = QStringLiteral("UTF-8");

// How a setting's text becomes its field, and its field the text written back.
enum class Form {
    Text,           // as written
    TrimmedText,    // as written; saved without its surrounding blanks
    Folder,         // ends with "/"; the program's folder when missing
    Flag,           // only "ON" exactly sets it
    Count,          // a whole number; no number, or too large, gives 0
    SmallNumber,    // the number the value begins with; none, or beyond 16 bits, gives 0
    CodePage,       // "UTF-8" in any case chooses UTF-8, anything else Shift-JIS
    ConverterPath,  // the user's choice while it is there, else the program's own converter
};

// When saving writes a setting.
enum class Saved {
    Always,
    // Only once it differs from its default or the file has it: a later addition that a
    // file which never chose it keeps without.
    WhenChosen,
    // Only when a converter is available.
    WithConverter,
    // Never: only the user writes it, to choose another converter.
    Never,
};

using Field = std::variant<QString AppState::*, int16_t AppState::*, int32_t AppState::*, CsvEncoding AppState::*>;

// One key of tolvik.ini and the field of AppState it fills.
struct Setting {
    const QString& section;
    QString key;
    Form form;
    Field field;
    QString fallback;  // the value a missing key stands for
    Saved saved;
};

// In the order saving writes them.
const Setting kSettings[] = {
    {kEnvironmentSection, QStringLiteral("ＤＢ情報"), Form::Text, &AppState::DbName, {}, Saved::Always},
    {kEnvironmentSection, QStringLiteral("ＣＳＶファイル"), Form::Text, &AppState::CsvFile, {}, Saved::Always},
    {kEnvironmentSection, QStringLiteral("作業フォルダ"), Form::Folder, &AppState::WorkFolder, {}, Saved::Always},
    {kEnvironmentSection, QStringLiteral("最大件数"), Form::Count, &AppState::MaxCount, QStringLiteral("0"), Saved::Always},
    {kEnvironmentSection, QStringLiteral("ＳＱＬ表示"), Form::Flag, &AppState::SqlDisp, kOff, Saved::Always},
    {kEnvironmentSection, QStringLiteral("ヘッダー表示"), Form::Flag, &AppState::HeaderOn, kOff, Saved::Always},
    {kEnvironmentSection, QStringLiteral("ＣＳＶ文字コード"), Form::CodePage, &AppState::CsvCharset, kShiftJis, Saved::WhenChosen},
    {kConverterSection, QStringLiteral("Ｅｘｃｅｌ連携"), Form::ConverterPath, &AppState::ConverterPath, {}, Saved::Never},
    {kConverterSection, QStringLiteral("Ｅｘｃｅｌファイル"), Form::Text, &AppState::ExcelFile, {}, Saved::WithConverter},
    {kConverterSection, QStringLiteral("シート番号"), Form::TrimmedText, &AppState::SheetName, QStringLiteral("1"), Saved::WithConverter},
    {kConverterSection, QStringLiteral("カラム位置"), Form::SmallNumber, &AppState::StartCol, QStringLiteral("1"), Saved::WithConverter},
    {kConverterSection, QStringLiteral("行位置"), Form::SmallNumber, &AppState::StartRow, QStringLiteral("1"), Saved::WithConverter},
    {kConverterSection, QStringLiteral("最大レコード数"), Form::SmallNumber, &AppState::ExcelMaxRows, QStringLiteral("0"), Saved::WithConverter},
    {kConverterSection, QStringLiteral("クリア有無"), Form::SmallNumber, &AppState::ClearToMax, QStringLiteral("0"), Saved::WithConverter},
    {kConverterSection, QStringLiteral("Ｅｘｃｅｌ"), Form::TrimmedText, &AppState::ExcelCommand, {}, Saved::WithConverter},
};

int32_t countFrom(const QString& text) {
    const auto number = wholeNumber(text);
    return number ? roundToInt32(*number).value_or(0) : 0;
}

bool isUsableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// The converter the user chose (the key holds a path) while it is there, else the one that
// came with the program, found anew at every start: the file never names that one, so that a
// later package may move it. Answers what to tell the user about a chosen one that is gone.
QString takeConverter(AppState& state, const QString& answer, const ProgramPlaces& places) {
    const bool chosen = answer != kIniError;
    if (chosen && isUsableFile(answer)) {
        state.ConverterPath = answer;
        return {};
    }
    state.ConverterPath = isUsableFile(places.converter) ? places.converter : QString();
    if (!chosen) return {};
    return state.ConverterPath.isEmpty()
        ? QStringLiteral("変換プログラム %1 が見つかりません").arg(answer)
        : QStringLiteral("変換プログラム %1 が見つからないため、%2 を使います").arg(answer, state.ConverterPath);
}

// Answers what to tell the user about the setting ("" for nothing).
QString load(AppState& state, const Setting& setting, const QString& answer, const ProgramPlaces& places) {
    const QString text = answer == kIniError ? setting.fallback : answer;
    switch (setting.form) {
    case Form::Text:
    case Form::TrimmedText: state.*std::get<QString AppState::*>(setting.field) = text; break;
    case Form::Folder:
        state.*std::get<QString AppState::*>(setting.field) =
            withFinalSlash(answer == kIniError ? places.workFolder : answer);
        break;
    case Form::Flag: state.*std::get<int16_t AppState::*>(setting.field) = text == kOn ? 1 : 0; break;
    case Form::Count: state.*std::get<int32_t AppState::*>(setting.field) = countFrom(text); break;
    case Form::SmallNumber:
        state.*std::get<int16_t AppState::*>(setting.field) = roundToInt16(leadingNumber(text)).value_or(0);
        break;
    case Form::CodePage:
        state.*std::get<CsvEncoding AppState::*>(setting.field) =
            trimBlanks(text).compare(kUtf8, Qt::CaseInsensitive) == 0 ? CsvEncoding::Utf8 : CsvEncoding::ShiftJis;
        break;
    case Form::ConverterPath: return takeConverter(state, answer, places);
    }
    return {};
}

QString savedText(const AppState& state, const Setting& setting) {
    switch (setting.form) {
    case Form::Text:
    case Form::Folder:
    case Form::ConverterPath: return state.*std::get<QString AppState::*>(setting.field);
    case Form::TrimmedText: return trimBlanks(state.*std::get<QString AppState::*>(setting.field)).toString();
    case Form::Flag: return state.*std::get<int16_t AppState::*>(setting.field) != 0 ? kOn : kOff;
    case Form::Count: {
        // One blank in front of a count that is not negative, as the minus sign's place.
        const int32_t count = state.*std::get<int32_t AppState::*>(setting.field);
        return count < 0 ? QString::number(count) : QLatin1Char(' ') + QString::number(count);
    }
    case Form::SmallNumber: return QString::number(state.*std::get<int16_t AppState::*>(setting.field));
    case Form::CodePage:
        return state.*std::get<CsvEncoding AppState::*>(setting.field) == CsvEncoding::Utf8 ? kUtf8 : kShiftJis;
    }
    return {};
}

bool isSaved(const Setting& setting, const AppState& state, const QString& text, const IniFile& file) {
    switch (setting.saved) {
    case Saved::Always: return true;
    case Saved::WhenChosen: return text != setting.fallback || file.read(setting.section, setting.key) != kIniError;
    case Saved::WithConverter: return !state.ConverterPath.isEmpty();
    case Saved::Never: return false;
    }
    return false;
}

QStringList linkFoldersFrom(const IniFile& file) {
    QStringList folders;
    for (int n = 1;; ++n) {
        const QString folder = file.read(kLinkSection, kLinkFolderKey.arg(n));
        if (folder == kIniError) return folders;
        folders << folder;
    }
}

}  // namespace

QString programFolder() { return QCoreApplication::applicationDirPath(); }

QString settingsFilePath(const QString& programFolder) { return programPlaces(programFolder).settingsFile; }

QString loadSettings(AppState& state, const QString& programFolder) {
    const ProgramPlaces places = programPlaces(programFolder);
    state.SettingsFile = places.settingsFile;
    Result<IniFile> loaded = IniFile::load(places.settingsFile);
    const IniFile file = loaded ? std::move(*loaded) : IniFile();
    QString note;
    for (const Setting& setting : kSettings)
        if (QString said = load(state, setting, file.read(setting.section, setting.key), places); !said.isEmpty())
            note = said;
    state.LinkFolders = linkFoldersFrom(file);
    return note;
}

Result<void> saveSettings(const AppState& state, const QString& programFolder) {
    const ProgramPlaces places = programPlaces(programFolder);
    const QString path = places.settingsFile;
    // The user's settings folder is made on the first save (a folder that cannot be made fails
    // the save below); the program's folder is never made.
    if (!places.settingsBeside) QDir().mkpath(QFileInfo(path).path());
    Result<IniFile> file = IniFile::load(path);
    if (!file) return file.error();

    // A value the file cannot hold is left out, and the others are still written.
    std::optional<Error> refused;
    for (const Setting& setting : kSettings) {
        const QString text = savedText(state, setting);
        if (!isSaved(setting, state, text, *file)) continue;
        Result<void> written = file->write(setting.section, setting.key, text);
        if (!written && !refused) refused = written.error();
    }
    for (qsizetype i = 0; i < state.LinkFolders.size(); ++i) {
        Result<void> written = file->write(kLinkSection, kLinkFolderKey.arg(i + 1), state.LinkFolders[i]);
        if (!written && !refused) refused = written.error();
    }
    if (Result<void> saved = file->save(path); !saved) return saved;
    if (refused) return *refused;
    return {};
}

}  // namespace tolvik::app

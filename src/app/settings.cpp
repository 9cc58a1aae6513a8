// Reading and writing tolvik.ini: the sections and keys, their defaults and their checks.

#include "settings.h"

#include "common/blanks.h"
#include "common/ini_file.h"
#include "common/number_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace tolvik {

namespace {

const QString kEnvironmentSection = QStringLiteral("環境設定");
const QString kConverterSection = QStringLiteral("外部連携");
const QString kConverterKey = QStringLiteral("Ｅｘｃｅｌ連携");
const QString kConverterFileName = QStringLiteral("XLBRIDGE.EXE");
const QString kOn = QStringLiteral("ON");
const QString kOff = QStringLiteral("OFF");
const QString kCsvEncodingKey = QStringLiteral("ＣＳＶ文字コード");
const QString kShiftJis = QStringLiteral("SJIS");
const QString kUtf8 = QStringLiteral("UTF-8");

QString joinPath(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

QString textOr(const QString& answer, const QString& fallback) {
    return answer == kIniError ? fallback : answer;
}

// Only "ON" exactly sets a flag; anything else, a missing key too, clears it.
int16_t flagFrom(const QString& answer) { return answer == kOn ? 1 : 0; }

// A count spelled by the whole value; a value that is no number, or too large, gives 0.
int32_t countFrom(const QString& answer) {
    if (answer == kIniError) return 0;
    const auto number = wholeNumber(answer);
    return number ? roundToInt32(*number).value_or(0) : 0;
}

// The number the value begins with; a value without one, or beyond 16 bits, gives 0.
int16_t smallNumberFrom(const QString& answer, int16_t fallback) {
    if (answer == kIniError) return fallback;
    return roundToInt16(leadingNumber(answer)).value_or(0);
}

QString withFinalSeparator(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

bool isUsableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

QString converterPathFrom(const QString& answer, const QString& programFolder, const QString& settingsPath) {
    const bool fromDefault = answer == kIniError;
    const QString path = fromDefault ? joinPath(programFolder, kConverterFileName) : answer;
    if (!isUsableFile(path)) return {};
    // Remembered so that the user can see and edit where the converter was found; a settings
    // file that cannot be written changes nothing for this run.
    if (fromDefault) Ini_Write(settingsPath, kConverterSection, kConverterKey, path);
    return path;
}

// "UTF-8" in any case chooses UTF-8; anything else, a missing key too, keeps Shift-JIS.
CsvEncoding csvEncodingFrom(const QString& answer) {
    return trimBlanks(answer).compare(kUtf8, Qt::CaseInsensitive) == 0 ? CsvEncoding::Utf8
                                                                        : CsvEncoding::ShiftJis;
}

QString flagText(int16_t flag) { return flag != 0 ? kOn : kOff; }

// One blank in front of a count that is not negative, as the minus sign's place.
QString countText(int32_t count) {
    return count < 0 ? QString::number(count) : QLatin1Char(' ') + QString::number(count);
}

struct Setting {
    QString section;
    QString key;
    QString value;
};

}  // namespace

QString programFolder() { return QCoreApplication::applicationDirPath(); }

QString settingsFilePath(const QString& programFolder) {
    return joinPath(programFolder, QStringLiteral("tolvik.ini"));
}

void loadSettings(AppState& state, const QString& programFolder) {
    const QString path = settingsFilePath(programFolder);
    Result<IniFile> loaded = IniFile::load(path);
    const IniFile file = loaded ? std::move(*loaded) : IniFile();
    const auto environment = [&](QStringView key) { return file.read(kEnvironmentSection, key); };
    const auto converter = [&](QStringView key) { return file.read(kConverterSection, key); };

    state.DbName = textOr(environment(u"ＤＢ情報"), {});
    state.CsvFile = textOr(environment(u"ＣＳＶファイル"), {});
    state.SqlDisp = flagFrom(environment(u"ＳＱＬ表示"));
    state.MaxCount = countFrom(environment(u"最大件数"));
    state.HeaderOn = flagFrom(environment(u"ヘッダー表示"));
    state.WorkFolder = withFinalSeparator(textOr(environment(u"作業フォルダ"), programFolder));
    state.CsvCharset = csvEncodingFrom(environment(kCsvEncodingKey));
    state.ConverterPath = converterPathFrom(converter(kConverterKey), programFolder, path);
    state.ExcelFile = textOr(converter(u"Ｅｘｃｅｌファイル"), {});
    state.ExcelCommand = textOr(converter(u"Ｅｘｃｅｌ"), {});
    state.SheetName = textOr(converter(u"シート番号"), QStringLiteral("1"));
    state.StartCol = smallNumberFrom(converter(u"カラム位置"), 1);
    state.StartRow = smallNumberFrom(converter(u"行位置"), 1);
    state.ExcelMaxRows = smallNumberFrom(converter(u"最大レコード数"), 0);
    state.ClearToMax = smallNumberFrom(converter(u"クリア有無"), 0);
}

Result<void> saveSettings(const AppState& state, const QString& programFolder) {
    const QString path = settingsFilePath(programFolder);
    Result<IniFile> file = IniFile::load(path);
    if (!file) return file.error();

    std::vector<Setting> settings{
        {kEnvironmentSection, QStringLiteral("ＤＢ情報"), state.DbName},
        {kEnvironmentSection, QStringLiteral("ＣＳＶファイル"), state.CsvFile},
        {kEnvironmentSection, QStringLiteral("作業フォルダ"), state.WorkFolder},
        {kEnvironmentSection, QStringLiteral("最大件数"), countText(state.MaxCount)},
        {kEnvironmentSection, QStringLiteral("ＳＱＬ表示"), flagText(state.SqlDisp)},
        {kEnvironmentSection, QStringLiteral("ヘッダー表示"), flagText(state.HeaderOn)},
    };
    // The CSV code page is a later addition: a file that never chose it stays as it was.
    if (state.CsvCharset == CsvEncoding::Utf8 || file->read(kEnvironmentSection, kCsvEncodingKey) != kIniError) {
        settings.push_back({kEnvironmentSection, kCsvEncodingKey,
                            state.CsvCharset == CsvEncoding::Utf8 ? kUtf8 : kShiftJis});
    }
    if (!state.ConverterPath.isEmpty()) {
        settings.insert(settings.end(), {
            {kConverterSection, QStringLiteral("Ｅｘｃｅｌファイル"), state.ExcelFile},
            {kConverterSection, QStringLiteral("シート番号"), trimBlanks(state.SheetName).toString()},
            {kConverterSection, QStringLiteral("カラム位置"), QString::number(state.StartCol)},
            {kConverterSection, QStringLiteral("行位置"), QString::number(state.StartRow)},
            {kConverterSection, QStringLiteral("最大レコード数"), QString::number(state.ExcelMaxRows)},
            {kConverterSection, QStringLiteral("クリア有無"), QString::number(state.ClearToMax)},
            {kConverterSection, QStringLiteral("Ｅｘｃｅｌ"), trimBlanks(state.ExcelCommand).toString()},
        });
    }
    // A value the file cannot hold is left out, and the others are still written.
    std::optional<Error> refused;
    for (const Setting& setting : settings) {
        Result<void> written = file->write(setting.section, setting.key, setting.value);
        if (!written && !refused) refused = written.error();
    }
    if (Result<void> saved = file->save(path); !saved) return saved;
    if (refused) return *refused;
    return {};
}

}  // namespace tolvik

// The converter's command line, as the program writes it, read into one typed request.
#include "command_line.h"

#include "cell_ref.h"
#include "converter_errors.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tolvik::xlbridge {

namespace {

// Sheets missing up to the number given are added, so the number is kept within what a
// person would mean.
constexpr int kHighestSheetNumber = 255;

struct OptionName {
    QLatin1StringView name;
    bool takesValue;
};

constexpr std::array kOptions{
    OptionName{QLatin1StringView("Sheet"), true},   OptionName{QLatin1StringView("Row"), true},
    OptionName{QLatin1StringView("Col"), true},     OptionName{QLatin1StringView("Max"), true},
    OptionName{QLatin1StringView("Clear"), false},  OptionName{QLatin1StringView("NoDisp"), false},
    OptionName{QLatin1StringView("NoSave"), false},
};

// The option whose name begins at position at of the text: "-Name:" for one with a value,
// "-Name" followed by a blank or the end for a flag.
const OptionName* optionAt(QStringView text, qsizetype at) {
    if (at >= text.size() || text[at] != QLatin1Char('-')) return nullptr;
    const QStringView rest = text.mid(at + 1);
    for (const OptionName& option : kOptions) {
        if (!rest.startsWith(option.name, Qt::CaseInsensitive)) continue;
        const QStringView after = rest.mid(option.name.size());
        if (option.takesValue ? after.startsWith(QLatin1Char(':'))
                              : after.isEmpty() || after.startsWith(QLatin1Char(' ')))
            return &option;
    }
    return nullptr;
}

bool isDigits(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
}

// The value's number when it is written in digits alone and lies between lowest and highest.
std::optional<int> numberBetween(QStringView value, int lowest, int highest) {
    if (!isDigits(value) || value.size() > 9) return std::nullopt;
    const int number = value.toInt();
    if (number < lowest || number > highest) return std::nullopt;
    return number;
}

Result<int> numberIn(const OptionName& option, QStringView value, int lowest, int highest) {
    const std::optional<int> number = numberBetween(value, lowest, highest);
    if (!number)
        return commandLineError(QStringLiteral("-%1: には %2 から %3 までの数を指定してください（%4）")
                              .arg(option.name).arg(lowest).arg(highest).arg(value));
    return *number;
}

// Digits alone are a sheet's place; anything else is its name.
Result<SheetChoice> sheetFrom(QStringView value) {
    if (value.isEmpty()) return SheetChoice{SheetNumber{1}};
    if (!isDigits(value)) return SheetChoice{value.toString()};
    const std::optional<int> place = numberBetween(value, 1, kHighestSheetNumber);
    if (!place)
        return commandLineError(QStringLiteral("-Sheet: のシート番号は 1 から %1 までで指定してください（%2）")
                              .arg(kHighestSheetNumber)
                              .arg(value));
    return SheetChoice{SheetNumber{*place}};
}

Result<void> apply(const OptionName& option, QStringView value, ConversionRequest& request) {
    const QLatin1StringView name = option.name;
    auto number = [&](int lowest, int highest) { return numberIn(option, value, lowest, highest); };
    if (name == QLatin1StringView("Sheet")) {
        Result<SheetChoice> sheet = sheetFrom(value);
        if (!sheet) return sheet.error();
        request.sheet = *sheet;
    } else if (name == QLatin1StringView("Row")) {
        Result<int> row = number(1, kSheetRows);
        if (!row) return row.error();
        request.startRow = *row;
    } else if (name == QLatin1StringView("Col")) {
        Result<int> column = number(1, kSheetColumns);
        if (!column) return column.error();
        request.startColumn = *column;
    } else if (name == QLatin1StringView("Max")) {
        Result<int> max = number(0, kSheetRows);
        if (!max) return max.error();
        request.maxRows = *max;
    } else if (name == QLatin1StringView("Clear")) {
        request.clearToMax = true;
    }
    // -NoDisp and -NoSave ask a converter with windows to show none and keep no copy of its
    // own; this one has neither, so they are accepted and change nothing.
    return {};
}

// Reads the options' text: each option starts at "-" after a blank; a value runs up to the
// blank in front of the next option.
Result<void> readOptions(QStringView text, ConversionRequest& request) {
    QList<QLatin1StringView> seen;
    qsizetype at = 0;
    while (at < text.size()) {
        const OptionName* option = optionAt(text, at);
        if (option == nullptr) {
            const qsizetype blank = text.indexOf(QLatin1Char(' '), at);
            return commandLineError(QStringLiteral("不明なオプションです: %1")
                                  .arg(text.mid(at, blank < 0 ? -1 : blank - at)));
        }
        if (seen.contains(option->name))
            return commandLineError(QStringLiteral("-%1 が二度指定されています").arg(option->name));
        seen << option->name;
        qsizetype end = at + 1 + option->name.size();
        QStringView value;
        if (option->takesValue) {
            const qsizetype valueStart = end + 1;
            end = valueStart;
            while (end < text.size() && !(text[end] == QLatin1Char(' ') && optionAt(text, end + 1))) ++end;
            value = text.mid(valueStart, end - valueStart);
        }
        if (Result<void> applied = apply(*option, value, request); !applied) return applied.error();
        at = end + 1;
    }
    if (request.clearToMax && request.maxRows == 0)
        return commandLineError(QStringLiteral("-Clear は 0 以外の -Max: と一緒に指定してください"));
    return {};
}

}  // namespace

Result<ConversionRequest> parseCommandLine(const QStringList& arguments) {
    if (arguments.size() < 2 || optionAt(arguments[0], 0) || optionAt(arguments[1], 0))
        return commandLineError(QStringLiteral("ＣＳＶファイル名とＥｘｃｅｌファイル名を指定してください"));

    ConversionRequest request;
    request.csvPath = arguments[0];
    request.workbookPath = arguments[1];
    if (request.csvPath.isEmpty()) return commandLineError(QStringLiteral("ＣＳＶファイル名が空です"));
    if (request.workbookPath.isEmpty()) return commandLineError(QStringLiteral("Ｅｘｃｅｌファイル名が空です"));
    const QString options = arguments.mid(2).join(QLatin1Char(' '));
    if (Result<void> read = readOptions(options, request); !read) return read.error();
    return request;
}

}  // namespace tolvik::xlbridge

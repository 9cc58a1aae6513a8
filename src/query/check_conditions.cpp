// The checks of a set-up's output items, search keys and maximum.

#include "check_conditions.h"

#include "common/blanks.h"
#include "common/number_text.h"

namespace tolvik::query {

namespace {

const QString kNoItem = QStringLiteral("選択項目は最低１項目選んでください");
const QString kNoKey = QStringLiteral("検索条件を入力してください");
const QString kLikeNotText = QStringLiteral("曖昧検索はテキスト以外にはできません");
const QString kNotNumber = QStringLiteral("数字を入力してください");
const QString kDateNotEnclosed = QStringLiteral("日付データは＃で括ってください");
const QString kTextNotEnclosed = QStringLiteral("テキストデータは’で括ってください");
const QString kNoMaximum = QStringLiteral("最大取得件数をセットしてください");

bool isNull(QStringView key) {
    return key.compare(u"NULL", Qt::CaseInsensitive) == 0;
}

// A lone delimiter meets the rule too: it is both the first and the last character.
bool isEnclosedIn(QStringView key, QChar delimiter) {
    return !key.isEmpty() && key.front() == delimiter && key.back() == delimiter;
}

// What a key of a field type must look like, and what the user is told when it does not.
struct KeyRule {
    bool (*accepts)(QStringView key);
    const QString* message;
};

bool acceptsNumber(QStringView key) { return isNumberLiteral(key); }
bool acceptsDate(QStringView key) { return isEnclosedIn(key, u'#'); }
bool acceptsText(QStringView key) { return isEnclosedIn(key, u'\''); }

std::optional<KeyRule> ruleFor(mdb::TypeCode type) {
    const mdb::TypeCode fieldType = mdb::nearestClassicType(type);
    if (fieldType >= mdb::dbByte && fieldType <= mdb::dbDouble) return KeyRule{acceptsNumber, &kNotNumber};
    if (fieldType == mdb::dbDate) return KeyRule{acceptsDate, &kDateNotEnclosed};
    if (fieldType == mdb::dbText) return KeyRule{acceptsText, &kTextNotEnclosed};
    return std::nullopt;
}

CheckFailure failAt(const QString& message, const char* control, int row = -1) {
    return CheckFailure{message, FocusTarget{QString::fromLatin1(control), row}};
}

std::optional<CheckFailure> checkRow(const ConditionRow& row, int index) {
    const QStringView key1 = trimBlanks(row.key1);
    // A disabled second key counts as empty, whatever the box holds.
    const QStringView key2 = row.key2Enabled ? trimBlanks(row.key2) : QStringView();

    if (key1.isEmpty()) return failAt(kNoKey, "txtKey1", index);
    if (row.key2Enabled && key2.isEmpty()) return failAt(kNoKey, "txtKey2", index);
    if (!row.fieldType) return std::nullopt;
    if (row.pattern == Pattern::Like && *row.fieldType != mdb::dbText)
        return failAt(kLikeNotText, "cmbPtn", index);

    const std::optional<KeyRule> rule = ruleFor(*row.fieldType);
    if (!rule) return std::nullopt;
    if (!isNull(key1) && !rule->accepts(key1)) return failAt(*rule->message, "txtKey1", index);
    // The second key has no NULL exception.
    if (!key2.isEmpty() && !rule->accepts(key2)) return failAt(*rule->message, "txtKey2", index);
    return std::nullopt;
}

// The number the maximum-count box holds. The box takes digits only; a text that does not
// start with a number counts as 0 (no limit).
int32_t maximumOf(QStringView text) {
    return roundToInt32(leadingNumber(text)).value_or(0);
}

}  // namespace

QString FocusTarget::objectName() const {
    return row < 0 ? control : control + u'_' + QString::number(row);
}

bool isNumberLiteral(QStringView text) {
    return wholeNumber(text).has_value();
}

ConditionCheck checkConditions(const QuerySetup& setup) {
    ConditionCheck check;
    if (setup.outputs.isEmpty()) {
        check.failure = failAt(kNoItem, "lstSelected");
        return check;
    }
    for (int i = 0; i < kConditionRows; ++i) {
        if (!setup.conditions[i].set) continue;
        check.failure = checkRow(setup.conditions[i], i);
        if (check.failure) return check;
    }
    if (setup.limitCount) {
        if (trimBlanks(setup.maxText).isEmpty()) {
            check.failure = failAt(kNoMaximum, "txtMax");
            return check;
        }
        check.maxCount = maximumOf(setup.maxText);
    }
    return check;
}

}  // namespace tolvik::query

// The extended field settings dialog's editing.

#include "query/extend_editor.h"

#include "query/output_item.h"
#include "query/type_labels.h"

#include <algorithm>

namespace tolvik::query {

namespace {

// The position of "(なし)" in functionChoices(); registerItem reads any position p above it as
// kAggregates[p - 1].
constexpr int kNoFunction = 0;

// The message refusing arithmetic on a field of this type, if it is refused.
std::optional<QString> noArithmetic(mdb::TypeCode type) {
    // Only these four types are refused; every other type code, an unknown one included, answers
    // nullopt and lets the aggregate through.
    switch (type) {
        case mdb::dbText: return QStringLiteral("テキスト型の為、算術計算は行えません");
        case mdb::dbMemo: return QStringLiteral("メモ型の為、算術計算は行えません");
        case mdb::dbBoolean: return QStringLiteral("Yes/No型の為、算術計算は行えません");
        case mdb::dbLongBinary: return QStringLiteral("ＯＬＥ型の為、算術計算は行えません");
        default: return std::nullopt;
    }
}

}  // namespace

// Built afresh on each call, so positions match kAggregates shifted by one: position 2 is "カウント",
// Count.
QStringList functionChoices() {
    QStringList choices{QStringLiteral("(なし)")};
    for (Aggregate aggregate : kAggregates) choices.append(functionWord(aggregate));
    return choices;
}

// An index outside the output list leaves the area as it was. Type and index are always taken, but
// the label only when typeLabel knows the type, so the previous line's label can remain.
void ExtendEditor::load(qsizetype index) {
    if (index < 0 || index >= lists_.outputs.size()) return;
    const ListLine& line = lists_.outputs[index];
    area_.index = index;
    area_.type = line.type;
    if (const std::optional<QString> label = typeLabel(line.type)) area_.typeLabel = *label;
    const OutputItem item = parseOutputItem(line.text);
    if (!item.extended) {
        area_.field = line.text;
        area_.function = kNoFunction;
        // The proposed alias counts from 1: the line at index 2 proposes 式3.
        area_.alias = QStringLiteral("式") + QString::number(index + 1);
        return;
    }
    area_.alias = item.alias;
    // Position 0 is "(なし)", so requiring > 0 also treats a stored word "(なし)" as unknown and keeps
    // the previous choice.
    const qsizetype position = functionChoices().indexOf(item.functionWord);
    // A word none of the five (a hand-edited condition file) keeps the previous choice.
    if (position > 0) area_.function = static_cast<int>(position);
    area_.field = item.field;
}

void ExtendEditor::registerItem() {
    message_.clear();
    if (!area_.index) return;
    // The choices after "(なし)" are the aggregates in their order.
    const int function = area_.function.value_or(kNoFunction);
    const std::optional<Aggregate> aggregate =
        function == kNoFunction ? std::nullopt : std::optional(kAggregates[static_cast<std::size_t>(function - 1)]);
    // Count is the one aggregate allowed on any type; the type checked is the one load copied from
    // the line.
    if (aggregate && *aggregate != Aggregate::Count) {
        if (const std::optional<QString> refusal = noArithmetic(area_.type)) {
            message_ = *refusal;
            return;
        }
    }
    // Without a function the line becomes the bare field and the alias is dropped. The alias is
    // not trimmed, so a blank-only alias passes the empty check.
    QString text = area_.field;
    if (aggregate) {
        if (area_.alias.isEmpty()) {
            message_ = QStringLiteral("別名を指定してください");
            return;
        }
        text = composeExtendedItem(area_.alias, *aggregate, area_.field);
    }
    // Only the text changes; the line keeps its position, type and selection. The area is reset
    // only on success, so after a refusal the user's entries stay for correction.
    lists_.outputs[*area_.index].text = text;
    reset();
}

// Type and type label are left as they were, and function becomes position 0 rather than empty.
void ExtendEditor::reset() {
    area_.index.reset();
    area_.field.clear();
    area_.function = kNoFunction;
    area_.alias.clear();
}

// Every list move can shift or remove the loaded line, so the area is cleared rather than left
// pointing at a stale index.
void ExtendEditor::moveAllToOutputs() {
    lists_.moveAllToOutputs();
    reset();
}

void ExtendEditor::moveSelectedToOutputs() {
    lists_.moveSelectedToOutputs();
    reset();
}

void ExtendEditor::moveAllToFields() {
    lists_.moveAllToFields();
    reset();
}

void ExtendEditor::moveSelectedToFields() {
    lists_.moveSelectedToFields();
    reset();
}

void ExtendEditor::moveUp() {
    if (!hasSelectedOutput()) return;
    // Any refusal message from moveOutputUp is dropped, and the reset happens even when nothing
    // moved.
    static_cast<void>(lists_.moveOutputUp());
    reset();
}

void ExtendEditor::moveDown() {
    // back() is reached only after hasSelectedOutput found a line, so the list is not empty there.
    if (!hasSelectedOutput() || lists_.outputs.back().selected) return;
    static_cast<void>(lists_.moveOutputDown());
    reset();
}

bool ExtendEditor::hasSelectedOutput() const {
    return std::any_of(lists_.outputs.begin(), lists_.outputs.end(), [](const ListLine& l) { return l.selected; });
}

}  // namespace tolvik::query

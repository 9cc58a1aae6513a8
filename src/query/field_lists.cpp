// The moves between the two field lists.

#include "query/field_lists.h"

#include "query/output_item.h"

#include <algorithm>

namespace tolvik::query {

namespace {

// Appends the lines (all, or the selected ones) of `from` to `to` in their order, unselected
// and under `name`, and removes them from `from`.
template <class Name>
void moveLines(QList<ListLine>& from, QList<ListLine>& to, bool selectedOnly, Name name) {
    // Lines arrive in their source order with selection cleared, their text passed through name
    // and their type code kept.
    for (const ListLine& line : from)
        if (!selectedOnly || line.selected) to.append(ListLine{name(line.text), line.type, false});
    // Moving everything only empties the source, so no per-line removal is needed.
    if (!selectedOnly) {
        from.clear();
        return;
    }
    // Removing from the end keeps the indexes of lines not yet checked from shifting.
    for (qsizetype i = from.size() - 1; i >= 0; --i)
        if (from[i].selected) from.removeAt(i);
}

// Fields to outputs keep their text; outputs to fields go through fieldOfItem, so "件数:カウント<受注番号>"
// returns as "受注番号".
QString asItIs(const QString& text) { return text; }

}  // namespace

void FieldLists::moveAllToOutputs() { moveLines(fields, outputs, false, asItIs); }
void FieldLists::moveSelectedToOutputs() { moveLines(fields, outputs, true, asItIs); }
void FieldLists::moveAllToFields() { moveLines(outputs, fields, false, fieldOfItem); }
void FieldLists::moveSelectedToFields() { moveLines(outputs, fields, true, fieldOfItem); }

std::optional<QString> FieldLists::moveOutputUp() { return moveOutput(-1); }
std::optional<QString> FieldLists::moveOutputDown() { return moveOutput(1); }

// The selected flag moves with the line. currentOutput changes only on an actual move; an edge or
// no selection leaves it as it was.
std::optional<QString> FieldLists::moveOutput(int step) {
    const qsizetype chosen = std::count_if(outputs.begin(), outputs.end(), [](const ListLine& l) { return l.selected; });
    if (chosen > 1) return QStringLiteral("複数選択の場合は位置の入れ替えはできません");
    if (chosen == 0) return std::nullopt;
    const qsizetype from =
        std::find_if(outputs.begin(), outputs.end(), [](const ListLine& l) { return l.selected; }) - outputs.begin();
    const qsizetype to = from + step;
    if (to < 0 || to >= outputs.size()) return std::nullopt;
    outputs.move(from, to);
    currentOutput = to;
    return std::nullopt;
}

}  // namespace tolvik::query

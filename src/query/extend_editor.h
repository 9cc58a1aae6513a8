// The extended field settings dialog without its window: the two field lists, the editing
// area for one output item, and what "登録", "取消" and the list moves do to them.
#pragma once

#include "query/field_lists.h"

#include "mdb/value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvik::query {

// The function list's entries: "(なし)" then the five aggregate words.
QStringList functionChoices();

// The editing area as the dialog shows it.
struct EditArea {
    std::optional<qsizetype> index;  // the output line loaded; empty when none (EditIndex -1)
    mdb::TypeCode type = 0;           // its field's type code (EditType)
    QString field;                   // lblItem
    QString typeLabel;               // lblType: kept when a type has no label
    std::optional<int> function;     // position in functionChoices(); empty before any load
    QString alias;                   // txtBetu
};

class ExtendEditor {
public:
    explicit ExtendEditor(FieldLists lists) : lists_(std::move(lists)) {}

    const FieldLists& lists() const { return lists_; }
    FieldLists& lists() { return lists_; }
    const EditArea& area() const { return area_; }
    // The status line.
    const QString& message() const { return message_; }

    // What the user changes in the editing area.
    void chooseFunction(int position) { area_.function = position; }
    void setAlias(const QString& alias) { area_.alias = alias; }

    // The click on an output line: loads it into the editing area; a plain field proposes the
    // alias 式n (n its position from 1).
    void load(qsizetype index);
    // "登録": writes the editing area into its line, at the same position with the same type;
    // refuses arithmetic on fields that have none and a function without an alias.
    void registerItem();
    // "取消".
    void reset();

    // ">>", ">", "<<", "<": the main window's moves, each ending with the editing area reset.
    void moveAllToOutputs();
    void moveSelectedToOutputs();
    void moveAllToFields();
    void moveSelectedToFields();
    // "△" resets the area whenever a line is selected, also the first; "▽" on the last line
    // does nothing at all, the area keeping what it shows.
    void moveUp();
    void moveDown();

private:
    bool hasSelectedOutput() const;

    FieldLists lists_;
    EditArea area_;
    QString message_;
};

}  // namespace tolvik::query

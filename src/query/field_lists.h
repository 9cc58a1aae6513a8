// The main window's two field lists and the moves between them: ">>", ">", "<<", "<", "△", "▽".
#pragma once

#include "mdb/value.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolvik::query {

// One line of a field list: its text (a field name, or an extended item in lstSelected),
// the type code of its field, and whether it is selected.
struct ListLine {
    QString text;
    mdb::TypeCode type = 0;
    bool selected = false;
    friend bool operator==(const ListLine&, const ListLine&) = default;
};

// lstSel (fields not output) and lstSelected (output items in output order). Every move takes
// a line out of one list and adds it to the other with its type code, so no field is in both.
struct FieldLists {
    QList<ListLine> fields;   // lstSel
    QList<ListLine> outputs;  // lstSelected
    // The line of lstSelected to make current after a move up or down.
    std::optional<qsizetype> currentOutput;

    void moveAllToOutputs();       // ">>"
    void moveSelectedToOutputs();  // ">"
    void moveAllToFields();        // "<<": extended items go back as their plain field
    void moveSelectedToFields();   // "<"
    // "△" and "▽": move the one selected output line; several selected lines are refused with
    // the message answered here, and nothing selected or a line at the edge does nothing.
    std::optional<QString> moveOutputUp();
    std::optional<QString> moveOutputDown();

private:
    std::optional<QString> moveOutput(int step);
};

}  // namespace tolvik::query

// frmDetail, the value picker behind the "内容" buttons: a value of the field from the
// database, or a date parameter relative to the day of the run.
#pragma once

#include "app/app_state.h"
#include "common/clock.h"
#include "mdb/value.h"
#include "ui/window_context.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QRadioButton;

namespace Ui {
class frmDetail;
}

namespace tolvik::ui {

// Lists the values of a field in a table or stored query of the open database when it opens;
// chosen() is the text chosen by "了解" or a double click, empty after "閉じる".
class ValuePickerDialog final : public QDialog {
    Q_OBJECT
public:
    ValuePickerDialog(const app::AppState& state, const Clock& clock, const QString& tableName, const QString& field,
                      QWidget* parent = nullptr);
    ~ValuePickerDialog() override;

    const QString& chosen() const { return chosen_; }

    // Shows the date parameter of the number and the unit.
    void ReCalc();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void optionChosen();
    void confirm();

    std::unique_ptr<Ui::frmDetail> ui_;
    std::array<QRadioButton*, 2> optSel_{};
    QString chosen_;
};

// The Click of a "内容" button for a key box: refuses a missing table or field with a
// message box, opens the picker on the entry (a stored query read by its name without the
// " *" mark) and answers the key box's new text, delimited for the field's type; nothing
// when the picker was left without a choice and the key box keeps its text.
std::optional<QString> pickKeyText(WindowContext& context, const Clock& clock, QWidget* owner,
                                   const std::optional<QString>& tableEntry, const std::optional<QString>& field,
                                   std::optional<mdb::TypeCode> fieldType);

}  // namespace tolvik::ui

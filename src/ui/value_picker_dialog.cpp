// The value picker.

#include "ui/value_picker_dialog.h"

#include "export/picked_values.h"
#include "query/build_sql.h"
#include "query/value_picker.h"
#include "ui/focus_colouring.h"
#include "ui/form_conventions.h"
#include "ui/hourglass.h"
#include "ui/key_hooks.h"
#include "ui/termination_signals.h"
#include "ui_frmDetail.h"

#include <QCloseEvent>

namespace tolvik::ui {

namespace {

// A plain notice with only an OK button and no icon.
void tell(Prompter& prompter, const QString& text) {
    prompter.show(text, PromptButtons::Ok, PromptIcon::None);
}

}  // namespace

ValuePickerDialog::ValuePickerDialog(const app::AppState& state, const Clock& clock, const QString& tableName,
                                     const QString& field, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmDetail>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Index 0 is the list of field values and index 1 is the date parameter, as optionChosen and
    // confirm read them.
    optSel_ = {ui_->optSel_0, ui_->optSel_1};
    prepareForm(this);
    installFocusColouring({ui_->txtNum});
    onEnterKey(ui_->txtNum, [] {});
    filterTypedKeys(ui_->txtNum, 0);
    for (QPushButton* button : {ui_->cmdOk, ui_->cmdCan}) button->setAutoDefault(false);

    ui_->cmbTani->addItems(query::dateUnitTexts());
    ui_->cmbTani->setCurrentIndex(0);
    // Run once before the signals are connected, so the result label is filled from the start.
    ReCalc();
    connect(ui_->txtNum, &QLineEdit::textChanged, this, &ValuePickerDialog::ReCalc);
    connect(ui_->cmbTani, &QComboBox::currentIndexChanged, this, &ValuePickerDialog::ReCalc);
    for (QRadioButton* option : optSel_)
        connect(option, &QRadioButton::toggled, this, &ValuePickerDialog::optionChosen);
    connect(ui_->lstData, &QListWidget::itemDoubleClicked, this, &ValuePickerDialog::confirm);
    connect(ui_->cmdOk, &QPushButton::clicked, this, &ValuePickerDialog::confirm);
    connect(ui_->cmdCan, &QPushButton::clicked, this, &QDialog::accept);

    // Called once by hand because toggled fires only on a change, so the enabled state must first
    // be set to match the initial option.
    optionChosen();
    {
        // The hourglass lasts only while the field's values are read from the database.
        const Hourglass hourglass;
        ui_->lstData->addItems(exporting::pickedValues(state, query::buildValueListSql(field, tableName), clock));
    }
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Frm_Center(*this);
}

ValuePickerDialog::~ValuePickerDialog() = default;

// Left empty, so Escape does not close the dialog.
void ValuePickerDialog::reject() {}

void ValuePickerDialog::closeEvent(QCloseEvent* event) { closeOnlyWhenEnding(*this, *event); }

void ValuePickerDialog::ReCalc() {
    const int position = ui_->cmbTani->currentIndex();
    const std::optional<query::DateUnit> unit =
        position < 0 ? std::nullopt : std::optional(static_cast<query::DateUnit>(position));
    ui_->lblKekka->setText(query::dateParameterText(ui_->txtNum->text(), unit));
}

void ValuePickerDialog::optionChosen() {
    const bool dates = optSel_[1]->isChecked();
    ui_->lstData->setEnabled(!dates);
    ui_->txtNum->setEnabled(dates);
    ui_->cmbTani->setEnabled(dates);
}

// With the date option the label's text is taken. With the list option only a selected current
// item is taken; with none, chosen_ keeps its text, empty at first, and the dialog is still
// accepted.
void ValuePickerDialog::confirm() {
    if (!optSel_[0]->isChecked()) {
        chosen_ = ui_->lblKekka->text();
    } else if (const QListWidgetItem* item = ui_->lstData->currentItem(); item && item->isSelected()) {
        chosen_ = item->text();
    }
    accept();
}

std::optional<QString> pickKeyText(WindowContext& context, const Clock& clock, QWidget* owner,
                                   const std::optional<QString>& tableEntry, const std::optional<QString>& field,
                                   std::optional<mdb::TypeCode> fieldType) {
    // The table is checked before the field, and each one that is missing gives one message and
    // returns without opening the picker.
    if (!tableEntry) {
        tell(context.prompter, QStringLiteral("テーブル名を指定してください"));
        return std::nullopt;
    }
    if (!field) {
        tell(context.prompter, QStringLiteral("項目名を指定してください"));
        return std::nullopt;
    }
    ValuePickerDialog picker(context.state, clock, query::pickedTableName(*tableEntry), *field, owner);
    // What exec returns is not used, since "閉じる" also accepts the dialog; only chosen() tells
    // whether anything was picked.
    picker.exec();
    return query::keyTextOfPick(picker.chosen(), fieldType);
}

}  // namespace tolvik::ui

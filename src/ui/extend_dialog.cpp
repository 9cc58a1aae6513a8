// The extended field settings dialog.

#include "ui/extend_dialog.h"

#include "ui/focus_colouring.h"
#include "ui/form_conventions.h"
#include "ui/termination_signals.h"
#include "ui_frmExtend.h"

#include <QCloseEvent>
#include <QSignalBlocker>

namespace tolvik::ui {

namespace {

// Assumes the widget shows exactly these lines in the same order, as showLines leaves it, so row i
// answers for lines[i].
void readSelection(const QListWidget* list, QList<query::ListLine>& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) lines[i].selected = list->item(static_cast<int>(i))->isSelected();
}

void showLines(QListWidget* list, const QList<query::ListLine>& lines) {
    // The blocker silences the list's signals while it is cleared and refilled, so the rebuild
    // sends no selection signals.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const query::ListLine& line : lines) {
        auto* item = new QListWidgetItem(line.text, list);
        // Each item carries its line's type under Qt::UserRole, and its selection is restored from
        // the line.
        item->setData(Qt::UserRole, line.type);
        item->setSelected(line.selected);
    }
}

}  // namespace

ExtendDialog::ExtendDialog(query::FieldLists lists, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmExtend>()), editor_(std::move(lists)) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    prepareForm(this);
    installFocusColouring({ui_->lstSel, ui_->lstSelected, ui_->txtBetu});
    ui_->cmbExtend->addItems(query::functionChoices());
    // Index -1 leaves the combo blank, so readControls passes no function until the user picks
    // one.
    ui_->cmbExtend->setCurrentIndex(-1);
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

    using Editor = query::ExtendEditor;
    // step turns an editor member function into a slot that runs it through apply(). For example,
    // "cmdUp" reads the controls, calls moveUp, and then redraws the dialog.
    const auto step = [this](void (Editor::*action)()) { return [this, action] { apply([action](Editor& e) { (e.*action)(); }); }; };
    connect(ui_->cmdSelAll, &QPushButton::clicked, this, step(&Editor::moveAllToOutputs));
    connect(ui_->cmdSel, &QPushButton::clicked, this, step(&Editor::moveSelectedToOutputs));
    connect(ui_->cmdCanAll, &QPushButton::clicked, this, step(&Editor::moveAllToFields));
    connect(ui_->cmdCan, &QPushButton::clicked, this, step(&Editor::moveSelectedToFields));
    connect(ui_->cmdUp, &QPushButton::clicked, this, step(&Editor::moveUp));
    connect(ui_->cmdDOwn, &QPushButton::clicked, this, step(&Editor::moveDown));
    connect(ui_->cmdOK, &QPushButton::clicked, this, step(&Editor::registerItem));
    connect(ui_->cmdCancel, &QPushButton::clicked, this, step(&Editor::reset));
    // The row is taken before apply(), because showEditor() clears the list and deletes the
    // clicked item.
    connect(ui_->lstSelected, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = ui_->lstSelected->row(item);
        apply([row](Editor& e) { e.load(row); });
    });
    // "閉じる" accepts, and this is the dialog's only way to close.
    connect(ui_->cmdEnd, &QPushButton::clicked, this, &QDialog::accept);

    showEditor();
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Frm_Center(*this);
}

ExtendDialog::~ExtendDialog() = default;

void ExtendDialog::reject() {}

void ExtendDialog::closeEvent(QCloseEvent* event) { closeOnlyWhenEnding(*this, *event); }

// readControls comes first so the step sees the current selection and typing, and showEditor comes
// last because the step may change both lists and the editing area.
void ExtendDialog::apply(const std::function<void(query::ExtendEditor&)>& step) {
    readControls();
    step(editor_);
    showEditor();
}

void ExtendDialog::readControls() {
    readSelection(ui_->lstSel, editor_.lists().fields);
    readSelection(ui_->lstSelected, editor_.lists().outputs);
    // With nothing chosen (index -1), the editor's function is left as it was.
    if (ui_->cmbExtend->currentIndex() >= 0) editor_.chooseFunction(ui_->cmbExtend->currentIndex());
    editor_.setAlias(ui_->txtBetu->text());
}

void ExtendDialog::showEditor() {
    showLines(ui_->lstSel, editor_.lists().fields);
    showLines(ui_->lstSelected, editor_.lists().outputs);
    const query::EditArea& area = editor_.area();
    ui_->lblItem->setText(area.field);
    ui_->lblType->setText(area.typeLabel);
    // An area without a function maps to -1, which blanks the combo.
    ui_->cmbExtend->setCurrentIndex(area.function.value_or(-1));
    ui_->txtBetu->setText(area.alias);
    ui_->lblMsg->setText(editor_.message());
}

}  // namespace tolvik::ui

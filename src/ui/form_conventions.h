// What every window of the program shares: preparing a form, centring it, keeping it on top.
#pragma once

// How a window is made (every window follows this):
// - One Designer form forms/<name>.ui whose top widget and class are named as the window
//   (frmDBsel) and whose controls carry their own names as objectName (txtDbname); elements
//   of a control array are named <array>_<index> (cmbSitem_0) and gathered into arrays in the
//   constructor, so that one handler per event gets the index.
// - A thin window class in src/ui that only moves values between the controls and a
//   behaviour class below src/ui (src/app, src/query), which takes and gives records and is
//   tested without widgets.
// - The class holds its form as std::unique_ptr<Ui::frmX> (ui_frmX.h is included by the .cpp
//   only). The constructor calls ui_->setupUi(this), then prepareForm(this) (style and accessible
//   names), installs the focus colouring and the key hooks it needs (focus_colouring.h,
//   key_hooks.h), and centres the window with Frm_Center.
// - Colours, fonts and fixed sizes live in resources/tolvik.qss only; a window adds its name
//   to the first rule there. Message boxes go through the Prompter, file dialogs through
//   FileDialogs, both taken from the WindowContext; long work holds an Hourglass.
// - A window that the README or the issues show adds itself to tests/ui/screenshots.cpp.

class QWidget;

namespace tolvik::ui {

// Marks the controls of a freshly set-up form for the style sheet, with the form's name for
// the rules of one window (message boxes and dialogs opened later stay unmarked), and gives
// every control an accessible name: a button, check box or option button its caption, an
// entry control the caption of the label whose buddy it is, a frame its title. Names set in
// the form are kept. The window itself is read by its title, whatever the title becomes.
// Enter on a focused push button presses it; the Enter chains of entry controls move the
// focus onto a button without pressing it.
void prepareForm(QWidget* window);

// Centres the window over the whole screen it is on; a window larger than the screen gets a
// negative top or left.
void Frm_Center(QWidget& window);

// Keeps the window above the other windows without moving, sizing or activating it.
void Frm_TopMost(QWidget& window);

}  // namespace tolvik::ui

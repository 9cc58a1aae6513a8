// Key handling that the windows attach to their controls: the Enter chains, the status line
// emptied by typing, the Delete key of the field combos and the digits-only number boxes.
#pragma once

#include <functional>

class QWidget;

namespace tolvik::ui {

// Enter (Return or the keypad's Enter) in the control is swallowed and runs `action`.
void onEnterKey(QWidget* control, std::function<void()> action);

// Every other typed character runs `action` before the control receives it as usual.
void onOtherKey(QWidget* control, std::function<void()> action);

// The Delete key pressed in the control runs `action` instead of its usual effect.
void onDeleteKey(QWidget* control, std::function<void()> action);

// Typed characters go through Str_KeyFilter in `mode` (0: digits only): what it drops never
// reaches the control, pasting with Ctrl+V included; Backspace, Tab and keys that type
// nothing (arrows, Delete) keep their effect.
void filterTypedKeys(QWidget* control, int mode);

}  // namespace tolvik::ui

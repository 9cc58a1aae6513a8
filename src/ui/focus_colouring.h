// The focus colouring of entry controls: yellow with the whole text selected while focused.
#pragma once

#include <QList>

class QWidget;

namespace tolvik::ui {

// Gives the controls the focus colouring: the style sheet paints them yellow while they have
// the focus and white otherwise, and each focus entry selects the control's whole text
// (Ctl_GotFocus); controls without text (lists, drop-down lists) are only coloured.
void installFocusColouring(const QList<QWidget*>& controls);

// Selects the whole text of a control that has text; does nothing to any other.
void Ctl_GotFocus(QWidget* control);

}  // namespace tolvik::ui

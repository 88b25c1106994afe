#pragma once

class QKeyEvent;
class QLineEdit;

// Undo and redo as a window's Edit menu binds them: the platform's keys,
// Ctrl+Y and Ctrl+Shift+Z.
bool isHistoryKey(const QKeyEvent &key);

// A settings field that commits on Return keeps the focus; from then until
// something is typed in it again, the history keys go to the window (undo the
// step just made) instead of the field's own text undo. The field must set
// its text when it shows a committed value, which clears its modified flag.
void passHistoryKeysWhenSettled(QLineEdit &field);

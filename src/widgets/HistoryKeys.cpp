#include "widgets/HistoryKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace {

// Leaves a history key's shortcut override unclaimed while its field holds
// no typing, so that the key reaches the window's shortcut.
class SettledFieldKeys : public QObject {
public:
    explicit SettledFieldKeys(QLineEdit &field) : QObject(&field), field_(field) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == &field_ && event->type() == QEvent::ShortcutOverride && !field_.isModified() &&
            isHistoryKey(*static_cast<QKeyEvent *>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit &field_;
};

} // namespace

bool isHistoryKey(const QKeyEvent &key) {
    return key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo) ||
           key.keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
           key.keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

void passHistoryKeysWhenSettled(QLineEdit &field) { field.installEventFilter(new SettledFieldKeys(field)); }

#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers every modal message box shown while it lives: records its text and
// closes it, so that a test can drive the window's refusals and read what the
// user would read. The boxes are found by polling, since a box's own event
// loop runs until it closes.
class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher();

    // The texts of the boxes closed so far, in order.
    const QStringList &texts() const { return texts_; }

private:
    void closeShownBox();

    QTimer poll_;
    QStringList texts_;
};

#include "support/MessageBoxCatcher.h"

#include <QApplication>
#include <QMessageBox>

namespace {

constexpr int kPollMilliseconds = 5;

} // namespace

MessageBoxCatcher::MessageBoxCatcher() {
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &MessageBoxCatcher::closeShownBox);
    poll_.start();
}

void MessageBoxCatcher::closeShownBox() {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (const auto *box = qobject_cast<QMessageBox *>(modal)) texts_ << box->text();
    else texts_ << QStringLiteral("<a modal %1>").arg(QString::fromLatin1(modal->metaObject()->className()));
    modal->close();
}

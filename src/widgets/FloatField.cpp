#include "widgets/FloatField.h"

#include "model/NumberText.h"
#include "widgets/HistoryKeys.h"

#include <QKeyEvent>

FloatField::FloatField(QWidget *parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(formatFloat(value_));
    // Return always commits. Leaving the field commits only an edit: Qt 6.4
    // reports every focus loss as finished editing. A commit rewrites the text,
    // which clears the modified flag, so Return does not commit twice.
    connect(this, &QLineEdit::returnPressed, this, &FloatField::commitText);
    connect(this, &QLineEdit::editingFinished, this, &FloatField::commitEdit);
}

float FloatField::floatValue() const { return value_; }

void FloatField::setFloatValue(float value) {
    value_ = value;
    setText(formatFloat(value));
    update();
}

QString FloatField::formatFloat(float value) { return QString::fromStdString(formatNumber(value)); }

std::optional<float> FloatField::parseFloat(const QString &text) {
    const NumberRead<float> number = readFloat(text.toStdString());
    if (!number.ok()) return std::nullopt;
    return number.value;
}

bool FloatField::isTyping() const { return text() != formatFloat(value_); }

bool FloatField::event(QEvent *event) {
    // Not claimed: the key reaches the window's shortcut.
    if (event->type() == QEvent::ShortcutOverride && !isTyping() && isHistoryKey(*static_cast<QKeyEvent *>(event)))
        return QWidget::event(event);
    return QLineEdit::event(event);
}

void FloatField::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isTyping()) {
        setText(formatFloat(value_));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FloatField::commitEdit() {
    if (isModified()) {
        commitText();
    }
}

void FloatField::commitText() {
    const QString typed = text();
    const NumberRead<float> number = readFloat(typed.toStdString());
    if (!number.ok()) {
        // Text that is no number is dropped; the value the field had stays,
        // and whoever shows messages is told why (an emptied field is simply
        // put back).
        setText(formatFloat(value_));
        update();
        if (!typed.trimmed().isEmpty())
            emit refused(QStringLiteral("'%1' %2").arg(typed, QString::fromLatin1(refusalReason(number.status))));
        return;
    }
    setFloatValue(number.value);
    emit action(this);
}

#include "widgets/FloatField.h"

#include "model/NumberText.h"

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

#include "app/design/GeneratorDialog.h"

#include "app/window/StatusText.h"
#include "model/NumberText.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>

#include <cmath>
#include <limits>

namespace {

// A setting: its label, the field's object name and the text it starts with.
struct Setting {
    const char *label;
    const char *objectName;
    const char *initial;
};

// Blocks of 20 s with 20 s of rest, eight of them: the classic block design.
constexpr Setting kBlockSettings[] = {
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Block length (s):"), "blockSeconds", "20"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Rest length (s):"), "restSeconds", "20"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Number of blocks:"), "blockCount", "8"},
};
// A fast event-related design: impulses 4 s apart on average, ±2 s.
constexpr Setting kEventSettings[] = {
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Number of events:"), "eventCount", "60"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Mean interval (s):"), "meanInterval", "4"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Jitter (± s):"), "jitter", "2"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Duration (s):"), "eventDuration", "0"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Seed:"), "seed", "1"},
};

} // namespace

GeneratorDialog::GeneratorDialog(Kind kind, QWidget *parent) : QDialog(parent), kind_(kind) {
    setObjectName(kind == Kind::Block ? QStringLiteral("blockDesignDialog") : QStringLiteral("eventDesignDialog"));
    setWindowTitle(kind == Kind::Block ? tr("New Block Design") : tr("New Event-Related Design"));
    auto *form = new QFormLayout;
    const auto add = [&](const Setting &setting) {
        auto *edit = new QLineEdit(QString::fromLatin1(setting.initial), this);
        edit->setObjectName(QLatin1String(setting.objectName));
        const QString label = tr(setting.label);
        form->addRow(label, edit);
        fields_.push_back({edit, QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':'))});
    };
    if (kind == Kind::Block)
        for (const Setting &setting : kBlockSettings) add(setting);
    else
        for (const Setting &setting : kEventSettings) add(setting);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &GeneratorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GeneratorDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Wide enough for the window manager to show the whole title beside its
    // buttons: the fields alone would make the dialog narrower than it.
    QFont titleFont = font();
    titleFont.setBold(true);
    constexpr int kTitleBarButtons = 4;
    setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) +
                    kTitleBarButtons * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
}

bool GeneratorDialog::read(const Field &field, double &value, bool whole, std::string &why) const {
    const std::string text = field.edit->text().toStdString();
    const NumberRead<double> number = readDouble(text);
    if (!number.ok()) {
        why = field.name.toStdString() + ": \"" + text + "\" " + std::string(refusalReason(number.status, true));
        return false;
    }
    // Whole numbers are counts and seeds: within what they are stored in.
    if (whole && !(std::floor(number.value) == number.value && number.value >= 0.0 &&
                   number.value <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
        why = field.name.toStdString() + ": \"" + text + "\" is not a whole number";
        return false;
    }
    value = number.value;
    return true;
}

GeneratedDesign GeneratorDialog::generate() const {
    std::vector<double> values(fields_.size());
    std::string why;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const bool whole = kind_ == Kind::Block ? i == 2 : (i == 0 || i == 4);
        if (!read(fields_[i], values[i], whole, why)) return {{}, why};
    }
    if (kind_ == Kind::Block) return blockDesign(values[0], values[1], static_cast<int>(values[2]));
    return eventRelatedDesign(static_cast<int>(values[0]), values[1], values[2], values[3],
                              static_cast<std::uint64_t>(values[4]));
}

void GeneratorDialog::accept() {
    const GeneratedDesign design = generate();
    if (!design.ok()) {
        QMessageBox::warning(this, windowTitle(), sentenceText(QString::fromStdString(design.error)));
        return;
    }
    QDialog::accept();
}

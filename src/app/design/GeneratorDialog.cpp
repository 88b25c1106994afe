/*
 * Asks for the settings of a block or an event-related design and makes the design from them. The
 * fields are built from the generator's own table of settings, and their text is the only state:
 * request() reads them afresh each time, and generate() passes what it read to the generator. Each
 * edit goes through the same reading to refresh the command line shown below the fields. Accepting
 * runs the generator once more and closes the dialog only if it succeeds, so every path depends on
 * fields, labels and settings sharing one order.
 */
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

#include <iterator>
#include <span>

namespace {

// The fields' labels and object names, in the order of the generator's
// settings (generatorSettings), which give their first values.
struct FieldLabel {
    // Kept untranslated, with the & of its keyboard shortcut and its closing colon; tr() looks up
    // the translation when the dialog is built.
    const char *label;
    const char *objectName;
};

constexpr FieldLabel kBlockLabels[] = {
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Block length (s):"), "blockSeconds"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Rest length (s):"), "restSeconds"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Number of blocks:"), "blockCount"},
};
constexpr FieldLabel kEventLabels[] = {
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Number of events:"), "eventCount"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Mean interval (s):"), "meanInterval"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Jitter (± s):"), "jitter"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Duration (s):"), "eventDuration"},
    {QT_TRANSLATE_NOOP("GeneratorDialog", "&Seed:"), "seed"},
};
// Stops the build when a setting is added without a label, or the reverse. Only the counts are
// compared: two labels in the wrong order would compile and name the wrong fields.
static_assert(std::size(kBlockLabels) == std::size(kBlockSettings));
static_assert(std::size(kEventLabels) == std::size(kEventSettings));

GeneratorKind generatorKind(GeneratorDialog::Kind kind) {
    return kind == GeneratorDialog::Kind::Block ? GeneratorKind::Block : GeneratorKind::EventRelated;
}

} // namespace

GeneratorDialog::GeneratorDialog(Kind kind, QWidget *parent) : QDialog(parent), kind_(kind) {
    setObjectName(kind == Kind::Block ? QStringLiteral("blockDesignDialog") : QStringLiteral("eventDesignDialog"));
    setWindowTitle(kind == Kind::Block ? tr("New Block Design") : tr("New Event-Related Design"));
    auto *form = new QFormLayout;
    // Settings and labels are picked by the same kind, which keeps labels[i] in range for each
    // setting.
    const std::span<const GeneratorSetting> settings = generatorSettings(generatorKind(kind));
    const std::span<const FieldLabel> labels = kind == Kind::Block ? std::span<const FieldLabel>(kBlockLabels)
                                                                   : std::span<const FieldLabel>(kEventLabels);
    for (std::size_t i = 0; i < settings.size(); ++i) {
        auto *edit = new QLineEdit(QString::fromStdString(formatNumber(settings[i].initial)), this);
        edit->setObjectName(QLatin1String(labels[i].objectName));
        const QString label = tr(labels[i].label);
        form->addRow(label, edit);
        // The name used in error messages is the translated label without its shortcut mark and
        // colon: "&Rest length (s):" becomes "Rest length (s)".
        fields_.push_back({edit, QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':'))});
        // Connected after the initial text is set, so filling the fields does not call
        // showCommandLine, which needs the label created after this loop.
        connect(edit, &QLineEdit::textChanged, this, &GeneratorDialog::showCommandLine);
    }
    // The same design from the command line: what to give --generate, kept
    // as the fields change, selectable to copy; on one line, since a break
    // after its "--" would not paste as one argument.
    commandLine_ = new QLabel(this);
    commandLine_->setObjectName(QStringLiteral("generatorCommandLine"));
    commandLine_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    form->addRow(tr("Command line:"), commandLine_);
    // The first fill is done by hand, since textChanged reports only later edits.
    showCommandLine();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK leads to this class's accept(), which can refuse and leave the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &GeneratorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GeneratorDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Wide enough for the window manager to show the whole title beside its
    // buttons: the fields alone would make the dialog narrower than it.
    QFont titleFont = font();
    // Measured in bold so that a title bar with a bold font still has room.
    titleFont.setBold(true);
    constexpr int kTitleBarButtons = 4;
    // The room for the buttons is reckoned as four squares of the title bar's height: a title 180
    // pixels wide with a bar of 24 gives 180 + 4 * 24 = 276.
    setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) +
                    kTitleBarButtons * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
}

// Starts from the default request and overwrites one value per field, matched by index. It stops
// at the first field that cannot be read and names it with the text typed, so the values after it
// are still the defaults; the request is meant for use only when ok() holds.
GeneratorRead GeneratorDialog::request() const {
    const std::span<const GeneratorSetting> settings = generatorSettings(generatorKind(kind_));
    GeneratorRead read{defaultGeneratorRequest(generatorKind(kind_)), {}};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::string text = fields_[i].edit->text().toStdString();
        // An empty reason means the value was read and stored.
        if (const std::string why = readGeneratorValue(settings[i], text, read.request.values[i]); !why.empty()) {
            read.error = fields_[i].name.toStdString() + ": \"" + text + "\" " + why;
            return read;
        }
    }
    return read;
}

// A field that cannot be read comes back as the design's own error, so callers have one place to
// look whether the reading or the generating failed. Nothing is cached: each call makes the design
// again from the current text.
GeneratedDesign GeneratorDialog::generate() const {
    const GeneratorRead read = request();
    if (!read.ok()) return {{}, read.error};
    return generateDesign(read.request);
}

void GeneratorDialog::showCommandLine() {
    // Only a design that can be made has a command line (the generator is
    // quick: at most kMaxGeneratedEvents events).
    const GeneratorRead read = request();
    // The generator runs only on fields that were all read. It can still refuse, as values that
    // are fine one by one may not make a design together.
    const bool made = read.ok() && generateDesign(read.request).ok();
    // An empty text clears the line, so a command for earlier values never stands beside fields
    // that no longer match it.
    commandLine_->setText(made ? QStringLiteral("--generate=") + QString::fromStdString(generatorText(read.request))
                               : QString());
}

// The design is made here only to learn whether it can be, and is then dropped. On failure the
// reason is shown and the dialog stays open with the text as typed, ready to be corrected.
void GeneratorDialog::accept() {
    const GeneratedDesign design = generate();
    if (!design.ok()) {
        QMessageBox::warning(this, windowTitle(), sentenceText(QString::fromStdString(design.error)));
        return;
    }
    // The base call is what closes the dialog with an accepted result, so it must come after the
    // check.
    QDialog::accept();
}

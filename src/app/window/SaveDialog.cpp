/*
 * Runs a save dialog whose default suffix follows the chosen filter, and returns the path with the
 * choices made. The constructor sets filters, start file and suffix, then adds the option rows;
 * accept settles the suffix for the typed name before Qt's own checks run. chosen ties the
 * selected filter back to its entry in choices_.
 */
#include "app/window/SaveDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

namespace {

// A name that does not exist yet gives false, so an ordinary new file still gets its suffix.
bool isSpecialFile(const QString &path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

} // namespace

SaveDialog::SaveDialog(QWidget *parent, const QString &title, const QString &suggested, QList<Choice> choices,
                       const QList<Option> &options)
    : QFileDialog(parent, title), choices_(std::move(choices)) {
    // Set before anything else: Qt takes it as it builds the dialog.
    if (!options.isEmpty()) setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const Choice &choice : choices_) filters << choice.filter;
    setNameFilters(filters);
    const QFileInfo start(suggested);
    setDirectory(start.absolutePath());
    selectFile(start.fileName());
    // The first filter is selected from the start without a signal, so its suffix is set here;
    // later changes come through filterSelected.
    setDefaultSuffix(choices_.isEmpty() ? QString() : choices_.first().suffix);
    connect(this, &QFileDialog::filterSelected, this,
            [this] { setDefaultSuffix(choices_.isEmpty() ? QString() : choices_.at(chosen()).suffix); });
    for (const Option &option : options) addOptionRow(option);
}

void SaveDialog::addOptionRow(const Option &option) {
    auto *box = new QComboBox(this);
    box->setObjectName(option.objectName);
    box->addItems(option.items);
    // Kept before the layout check, so chosenOptions has an index for each option even without a
    // grid.
    options_ << box;
    // Qt's dialog lays out its rows in a grid, the file type last: an option
    // is one more row of the same kind below it.
    auto *grid = qobject_cast<QGridLayout *>(layout());
    if (!grid) return;
    auto *label = new QLabel(option.label, this);
    label->setBuddy(box);
    // Read once, because adding the label raises the count and would put the box a row lower.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
}

QList<int> SaveDialog::chosenOptions() const {
    QList<int> chosen;
    for (const QComboBox *box : options_) chosen << box->currentIndex();
    return chosen;
}

int SaveDialog::chosen() const {
    // Falls back to 0 when no filter matches, which is a valid index only if choices_ is not
    // empty; callers that index with it check that first.
    for (qsizetype i = 0; i < choices_.size(); ++i)
        if (choices_.at(i).filter == selectedNameFilter()) return static_cast<int>(i);
    return 0;
}

void SaveDialog::accept() {
    // What was typed, before any extension is added.
    const QString suffix = choices_.isEmpty() ? QString() : choices_.at(chosen()).suffix;
    // selectedFiles() appends the default suffix itself: with "csv" still set, /dev/null would
    // come back as /dev/null.csv and not be recognised.
    setDefaultSuffix(QString());
    const QStringList typed = selectedFiles();
    // Must precede the base accept, which builds the final name and asks about replacing it.
    setDefaultSuffix(!typed.isEmpty() && isSpecialFile(typed.first()) ? QString() : suffix);
    QFileDialog::accept();
}

SaveDialog::Answer SaveDialog::ask(QWidget *parent, const QString &title, const QString &suggested,
                                   const QList<Choice> &choices, const QList<Option> &options) {
    SaveDialog dialog(parent, title, suggested, choices, options);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return {dialog.selectedFiles().first(), dialog.chosen(), dialog.chosenOptions()};
}

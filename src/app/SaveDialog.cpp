#include "app/SaveDialog.h"

#include <QFileInfo>

namespace {

bool isSpecialFile(const QString &path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

} // namespace

SaveDialog::SaveDialog(QWidget *parent, const QString &title, const QString &suggested, QList<Choice> choices)
    : QFileDialog(parent, title), choices_(std::move(choices)) {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const Choice &choice : choices_) filters << choice.filter;
    setNameFilters(filters);
    const QFileInfo start(suggested);
    setDirectory(start.absolutePath());
    selectFile(start.fileName());
    setDefaultSuffix(choices_.isEmpty() ? QString() : choices_.first().suffix);
    connect(this, &QFileDialog::filterSelected, this,
            [this] { setDefaultSuffix(choices_.isEmpty() ? QString() : choices_.at(chosen()).suffix); });
}

int SaveDialog::chosen() const {
    for (qsizetype i = 0; i < choices_.size(); ++i)
        if (choices_.at(i).filter == selectedNameFilter()) return static_cast<int>(i);
    return 0;
}

void SaveDialog::accept() {
    // What was typed, before any extension is added.
    const QString suffix = choices_.isEmpty() ? QString() : choices_.at(chosen()).suffix;
    setDefaultSuffix(QString());
    const QStringList typed = selectedFiles();
    setDefaultSuffix(!typed.isEmpty() && isSpecialFile(typed.first()) ? QString() : suffix);
    QFileDialog::accept();
}

SaveDialog::Answer SaveDialog::ask(QWidget *parent, const QString &title, const QString &suggested,
                                   const QList<Choice> &choices) {
    SaveDialog dialog(parent, title, suggested, choices);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return {dialog.selectedFiles().first(), dialog.chosen()};
}

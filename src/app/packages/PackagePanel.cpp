/*
 * Shows the current model as one read-only text per package, each with a copy button and a note
 * that is hidden when empty. The constructor builds the widgets once and keeps the boxes and notes
 * in rows_ under the package's id; showParameters fills them, and until then the boxes are empty.
 * Copying reads the box back, so the clipboard gets exactly what is shown. Filling and resizing
 * both end in fitTextHeights, since either can change how many lines the text wraps to.
 */
#include "app/packages/PackagePanel.h"
#include "app/window/TableText.h"

#include "conventions/PackageText.h"
#include "model/HRF.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextOption>

namespace {

// Enough lines for the longest text (FSL's, with its closest one gamma) without a scroll bar.
constexpr int kMostTextLines = 12;
constexpr int kFewestTextLines = 2;
// Wide enough to read a line of MATLAB without scrolling sideways at once.
constexpr int kTextColumns = 48;

} // namespace

PackagePanel::PackagePanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("packagePanel"));
    auto *grid = new QGridLayout(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    int line = 0;
    for (const PackageInfo &package : kPackages) {
        const QString key = tableText(package.key);
        auto *name = new QLabel(QStringLiteral("<b>%1</b>").arg(tableText(package.name)), this);
        auto *copy = new QPushButton(tr("Copy"), this);
        copy->setObjectName(QStringLiteral("copy-") + key);
        copy->setAccessibleName(tr("Copy the %1 text").arg(tableText(package.name)));
        // The id is the index into rows_, so ids must be distinct and lie from 0 to
        // kPackages.size() - 1.
        Row &row = rows_[static_cast<std::size_t>(package.id)];
        row.text = new QPlainTextEdit(this);
        row.text->setObjectName(QStringLiteral("text-") + key);
        row.text->setReadOnly(true);
        row.text->setFont(fixed);
        // Long lines (FSL's, AFNI's) wrap at the panel's width, anywhere if a
        // word is longer: a box that scrolled sideways hid most of them.
        row.text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        row.text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        row.text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        row.text->setAccessibleName(tr("%1 text").arg(tableText(package.name)));
        row.text->setMinimumWidth(row.text->fontMetrics().horizontalAdvance(QLatin1Char('m')) * kTextColumns);
        row.note = new QLabel(this);
        row.note->setObjectName(QStringLiteral("note-") + key);
        row.note->setWordWrap(true);
        grid->addWidget(name, line, 0);
        grid->addWidget(copy, line, 1, Qt::AlignRight);
        grid->addWidget(row.text, line + 1, 0, 1, 2);
        grid->addWidget(row.note, line + 2, 0, 1, 2);
        line += 3;
        connect(copy, &QPushButton::clicked, this, [this, package] {
            QGuiApplication::clipboard()->setText(packageText(package.id));
            emit copied(tr("Copied the %1 text").arg(tableText(package.name)));
        });
    }
    // The empty grid line after the last package takes the spare height.
    grid->setRowStretch(line, 1);
}

void PackagePanel::showParameters(const HRF &model) {
    for (const PackageInfo &package : kPackages) {
        // The :: is needed: the member packageText would otherwise hide the free function.
        const PackageText text = ::packageText(package.id, model);
        const Row &row = rows_[static_cast<std::size_t>(package.id)];
        // Line breaks left at the ends would count as lines in fitTextHeights and be copied too.
        const QString shown = QString::fromStdString(text.text).trimmed();
        row.text->setPlainText(shown);
        row.note->setText(QString::fromStdString(text.note));
        row.note->setVisible(!text.note.empty());
    }
    fitTextHeights();
}

void PackagePanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitTextHeights();
}

void PackagePanel::fitTextHeights() {
    for (const Row &row : rows_) {
        // The document's lines as laid out at the box's width, wrapped ones included.
        const int lines = std::clamp(row.text->document()->lineCount(), kFewestTextLines, kMostTextLines);
        // One line spacing is added to the count: 1 line is raised to 2 and gives 3 spacings, 20
        // are cut to 12 and give 13.
        row.text->setFixedHeight(row.text->fontMetrics().lineSpacing() * (lines + 1));
    }
}

QString PackagePanel::packageText(Package package) const {
    return rows_[static_cast<std::size_t>(package)].text->toPlainText();
}

#pragma once

#include "conventions/Package.h"

#include <QWidget>

#include <array>

class HRF;
class QLabel;
class QPlainTextEdit;

// The current HRF in each package's own terms (PackageText): one row per
// package with the exact text to paste there, what the package does
// differently (its normalisation, its kernel, why a simpler form would not
// do), and a Copy button that puts the text on the clipboard.
class PackagePanel : public QWidget {
    Q_OBJECT
public:
    explicit PackagePanel(QWidget *parent = nullptr);

    // Writes every package's text for these parameters.
    void showParameters(const HRF &model);
    // The text shown for a package, as Copy puts it on the clipboard.
    QString packageText(Package package) const;

signals:
    // After Copy: what was copied, for the status bar.
    void copied(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Each text box as tall as its lines wrapped at the panel's width (within
    // a few and a most), so that none scrolls sideways or hides a line.
    void fitTextHeights();

    struct Row {
        QPlainTextEdit *text = nullptr; // child of the panel
        QLabel *note = nullptr;         // child of the panel
    };
    std::array<Row, kPackages.size()> rows_{};
};

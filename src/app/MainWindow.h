#pragma once

#include <QMainWindow>
#include <QSettings>

#include "model/Parameter.h"
#include "app/PlotExport.h"
#include "io/SampleFormat.h"

#include <QMessageBox>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class FitDialog;
class FloatField;
class HRFView;
class HrfDocument;
class Stepper;
class HRF;
class QDockWidget;
class SampleExport;
class QLabel;
class QUndoStack;
struct CurveReadOptions;

namespace Ui {
class MainWindow;
}

// The application's window, built from MainWindow.ui: the plot, the parameter
// controls connected to it, and a status bar that counts the samples.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    HRFView *view() const;
    // What the window shows, shared with its plot, its shape panel and its undo steps.
    HrfDocument &document() const { return *document_; }
    QString sampleCountText() const;
    QUndoStack *undoHistory() const { return undoStack; }

    // Sets all eight parameters as one undoable change named what.
    void applyParameters(const HRF &values, const QString &what);
    // A command line that reproduces the plot: hrfplot --tr=2 --kernel-length=32 ...
    QString commandLine() const;

    // Parameter files. Opening sets the parameters as one undoable change;
    // a file that cannot be used is refused with a message and changes nothing.
    bool openFile(const QString &path);
    // Saves to the current file, or asks for one; false when nothing was saved.
    bool save();
    bool saveTo(const QString &path);
    QString currentFilePath() const { return currentFile; }
    // Makes path the current file (empty: none), marks the parameters as
    // saved and adds the file to the recent ones.
    void setCurrentFile(const QString &path);
    void openLastSession();
    bool exportSamplesTo(const QString &path, SampleFormat format);
    // Saves the plot at the view's size, scale device pixels per point; a
    // write that fails is refused with a message, as the other writers are.
    bool exportPlotTo(const QString &path, PlotExport::Format format, double scale = 1.0);
    void copyPlot();
    // Edit ▸ Paste Parameters: any package's text that readPackageText reads.
    void pasteSpmParameters();
    void pinCurrent();

    // Reads a curve from a file (CurveFile) and pins it beside the model,
    // labelled with the file's name, with its shape measured; shows the shape
    // panel. A file the reader refuses, or a fifth pin, gets a message and
    // changes nothing. Behind File ▸ Overlay Curve…, which asks for the file,
    // the column and the interval first.
    bool overlayCurveFrom(const QString &path, const CurveReadOptions &options);
    // Fits the model to the curve of the pin at index (one read from a file)
    // and opens the result dialog, window-modal; it deletes itself when
    // closed. Nothing for a pin without a file's curve.
    FitDialog *fitPin(std::size_t index);
    // What File ▸ Overlay Curve… asks once the file is chosen: the column,
    // when the file has several and none named "hrf", and the seconds between
    // values, when the file holds none (the repetition time offered). Nothing
    // when the file is refused (with a message) or the user cancels.
    std::optional<CurveReadOptions> askCurveReadOptions(const QString &path);

    // Asked when the window closes with unsaved changes: Save, Discard or
    // Cancel. Tests set it; by default a message box asks.
    std::function<QMessageBox::StandardButton()> unsavedChangesPrompt;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Runs change (which alters the view's parameters through one of its
    // paths) and records what it changed as one undoable step; steps with
    // the same gesture of the same source merge.
    void recordChange(const QString &what, const std::function<void()> &change, quintptr gestureSource = 0,
                      unsigned gesture = 0);
    void createMenus();
    void copyParameters();
    void exportPlotInteractively();
    void exportSamplesInteractively();
    void openInteractively();
    void overlayCurveInteractively();
    // Says so and returns true when no more pins fit.
    bool refusePinWhenFull();
    void applyFit(const HRF &fitted);
    bool saveAs();
    void refreshRecentMenu();
    static QString parameterFilter();
    SampleExport sampleExport(SampleFormat format) const;
    void showAbout();
    static QSettings settings();
    QString lastFolder() const;
    static void rememberFolder(const QString &path);
    void buildParameterRows();
    void connectControls();
    void showSampleCount();

    std::unique_ptr<Ui::MainWindow> ui;
    std::shared_ptr<HrfDocument> document_;
    QLabel *sampleCount; // child of the status bar
    QUndoStack *undoStack = nullptr; // child of the window
    QAction *exportPlotAction = nullptr;
    QAction *copyParametersAction = nullptr;
    QAction *restoreAtStartAction = nullptr;
    QMenu *recentMenu = nullptr;
    QDockWidget *shapeDock = nullptr;
    QDockWidget *packageDock = nullptr;
    // How much the window grew to make room for the docked shape panel.
    int widthForPanel = 0;
    QString currentFile;
    // The parameter rows' controls, in the table's order; children of the
    // parameters box.
    std::array<FloatField *, kParameterCount> fields{};
    std::array<Stepper *, kParameterCount> steppers{};
};

#pragma once

#include "app/design/DesignModel.h"
#include "app/window/FocusedView.h"
#include "app/window/WindowFeature.h"
#include "design/DesignGenerator.h"
#include "io/BidsDataset.h"
#include "io/EventFile.h"
#include "io/SampleFormat.h"

#include "app/design/DesignDock.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class DesignPanel;
class EfficiencyActions;
class GeneratorDialog;
class HrfDocument;
class PanelRoom;
class ParameterHistory;
class QAction;
class QMainWindow;
class QMenu;

// The window's design: File ▸ Open Events… (and events files dropped on the
// window), File ▸ Export Design…, the Design menu (the generators, the
// Design view's switch and the Efficiency panel's), the Design view itself,
// in a dock below the plot that stays hidden until there are events, so the
// window starts as it always has, and the Efficiency panel beside it
// (app/design/efficiency), which reads the design. Every change of the design
// (events opened or generated, a setting of the view) is an undoable step in
// the parameters' history.
class DesignActions : public QObject, public FocusedView, public WindowFeature {
    Q_OBJECT
public:
    DesignActions(FeatureHost &host, std::shared_ptr<HrfDocument> document, ParameterHistory &history);
    // The room is let go first, then the Efficiency panel goes (it stops its
    // computation, which reads the design), then the Design view's dock (its
    // view draws the model), and last the model.
    ~DesignActions() override;

    // Edit ▸ Copy copies the design matrix, and Export Plot saves the Design
    // view, while the Design view has the focus (the window adds it to its
    // FocusedViews). Saved, the view is as tall as the HRF plot at least.
    bool holdsFocus() const override { return hasFocus(); }
    std::optional<Picture> picture(const PlotExtras &extras, QSize mainSize) const override;
    bool copy() override;
    // File ▸ Open Events… and Export Design…, and the Design menu.
    void install(FeatureHost &host) override;

    DesignModel &model() const { return *model_; }
    DesignPanel *panel() const { return panel_; }
    DesignDock *dock() const { return dock_; }
    EfficiencyActions &efficiency() const { return *efficiency_; }

    // Reads the events files (all or nothing, as options say) and shows their
    // design; a file that cannot be used is refused with a one-line message
    // naming the file and the line, and changes nothing. With settings (the
    // command line's options) the design is sampled as they say and is where
    // the window starts, no undo step; without them, opening is an undo step
    // and a run length typed for the design before goes back to the one the
    // new events need.
    bool openEvents(const QStringList &paths, const EventReadOptions &options = {},
                    const std::optional<DesignSettings> &settings = std::nullopt);
    // Shows the generated design, as openEvents does; a refused one changes nothing.
    bool useGenerated(const GeneratorDialog &dialog);
    // The command line's --generate: the design where the window starts,
    // sampled as settings say; a refused one is said in a message box.
    bool openGenerated(const GeneratorRequest &request, const DesignSettings &settings);
    // Writes the design matrix; a failed write is refused with a message and
    // leaves nothing half written.
    bool exportDesignTo(const QString &path, SampleFormat format);
    // File ▸ Save Events…: writes the design's events (opened or generated)
    // so that they read back bit for bit (EventWriter.h): BIDS to a file, FSL
    // and AFNI into a folder. Events that cannot be saved so, or a failed
    // write, are refused with a message; nothing is left half written.
    bool saveEventsTo(const QString &path, EventFormat format);
    // Where Save Events writes a path chosen under a format's filter: FSL's
    // and AFNI's folder is named without the .tsv offered.
    static QString saveEventsTarget(const QString &path, EventFormat format);
    // File ▸ Open BIDS Run…: the runs under the folder (a dataset's root, a
    // subject's or session's folder, a func folder), read as --bids reads
    // them; with more than one, a list to choose from (cancel: nothing
    // changes): each run, then each subject's task of two runs or more as
    // one concatenated session (openBidsSession). The chosen run's events,
    // its TR (from its sidecars) and its volumes (from its image) become the
    // design and the TR, one undo step. A run that --bids would refuse is
    // refused with its name, and nothing changes.
    bool openBidsRun(const QString &folder);
    // The runs under the folder that the selection takes, as one
    // concatenated session: read, checked and built as --concatenate does
    // (readBidsSession), their TR the parameters' and the session the
    // design, one undo step; the Design view's settings apply to every run.
    // Refused, naming the run, as --concatenate refuses (runs of two TRs, a
    // run --bids refuses, no run), and nothing changes.
    bool openBidsSession(const QString &folder, const BidsSelection &selection);
    // The item of the Open BIDS Run list that opens a subject's task's runs
    // concatenated, as one session.
    static QString sessionItemText(const BidsSelection &selection, qsizetype runs);
    // Where and how Export Design writes a path chosen under a format's
    // filter: a table's extension decides its format, and FSL's folder drops it.
    struct ExportTarget {
        QString path;
        SampleFormat format;
    };
    static ExportTarget exportTarget(const QString &path, SampleFormat chosen);
    // The most runs any of the files read as AFNI stim-times holds (the
    // format given, or else the content's); 0 when none is AFNI's.
    static int afniRuns(const QStringList &paths, std::optional<EventFormat> format);
    // Whether the Design view has the keyboard focus: Edit ▸ Copy and Export
    // Plot then work on it.
    bool hasFocus() const;
    // The design matrix as TSV, as Export Design writes it; empty without a design.
    QString matrixText() const;

protected:
    // Events files dropped on the window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openInteractively();
    void exportInteractively();
    void saveEventsInteractively();
    void openBidsRunInteractively();
    void generate(int kind);
    // New events as one undo step named what, with the automatic run length;
    // returns a note when a typed run length was let go.
    QString useConditions(std::vector<DesignCondition> conditions, const QString &what,
                          const std::optional<DesignSettings> &settings = std::nullopt);
    // Makes state the design as one undo step named what.
    void changeDesign(const DesignModel::State &state, const QString &what);
    void showDesign();

    FeatureHost &host_;
    QMainWindow &window_;
    ParameterHistory &history_;
    std::unique_ptr<DesignModel> model_;
    QPointer<DesignDock> dock_;         // owned by the window
    QPointer<PanelRoom> room_;          // owned by the window
    std::unique_ptr<EfficiencyActions> efficiency_;
    DesignPanel *panel_ = nullptr;      // owned by the dock
    QAction *exportAction_ = nullptr;   // child of this object
    QAction *saveEventsAction_ = nullptr; // child of this object
    std::shared_ptr<HrfDocument> document_;
};

#pragma once

#include "app/window/WindowFeature.h"

#include <QObject>

class ExportActions;
class FocusedViews;
class HrfDocument;
class ParameterHistory;
class QMainWindow;
class QMenu;
class QWidget;

// Edit ▸ Copy, Copy Parameters and Paste SPM Parameters: the plot and its
// samples, or a command line, onto the clipboard; SPM's parameter vector
// from it.
class ClipboardActions : public QObject, public WindowFeature {
    Q_OBJECT
public:
    // plot: the widget whose size and pixel ratio a copied plot takes;
    // views: Copy works on the one of them that holds the focus.
    ClipboardActions(FeatureHost &host, const HrfDocument &document, const QWidget &plot, ParameterHistory &history,
                     const ExportActions &exports, const FocusedViews &views);

    void install(FeatureHost &host) override;

    // A command line that reproduces the plot: hrfplot --tr=2 --kernel-length=32 ...
    QString commandLine() const;
    // The samples as a table (as Export Samples writes TSV) and the plot as
    // a picture; or what another view that holds the focus copies instead
    // (the Design view's matrix).
    void copyPlot();
    void copyParameters();
    // Sets the seven parameters SPM's vector holds, as one undoable step; a
    // clipboard that holds none is refused with a message.
    void pasteSpmParameters();

private:
    FeatureHost &host_;
    QMainWindow &window_;
    const HrfDocument &document_;
    const QWidget &plot_;
    ParameterHistory &history_;
    const ExportActions &exports_;
    const FocusedViews &views_;
};

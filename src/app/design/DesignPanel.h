#pragma once

#include "app/design/DesignModel.h"
#include "app/design/DesignPicture.h"
#include "document/HrfDocument.h"

#include <QWidget>

#include <memory>

class DesignView;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QLineEdit;

// The Design view with its controls: the run's length in volumes (empty for
// the default the events need), the slice-timing reference, the scale, the
// derivatives and whether they are orthogonalised, the picture (the
// regressors or the matrix), and the read-out line. A
// value that cannot be used is refused with a message and the field shows
// the setting kept.
class DesignPanel : public QWidget {
    Q_OBJECT
public:
    DesignPanel(DesignModel &model, std::shared_ptr<HrfDocument> document, QWidget *parent = nullptr);

    DesignView *view() const { return view_; }
    // Shows the figure in the view and in the Picture choice.
    void showFigure(DesignPicture::Figure figure);

signals:
    // A setting the controls accepted, named for the undo history; the one
    // connected makes it (DesignActions, as an undoable step). With none
    // connected the model takes it directly.
    void settingsChangeRequested(const DesignSettings &settings, const QString &what);

    // A refusal, or why there is no design, for the status bar.
    void message(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Holds the read-out at the height its longest line for this design
    // takes at the panel's width, so that the panel never changes height as
    // the pointer moves.
    void reserveReadoutHeight();
    // The controls' row scrolls sideways in a panel narrower than it (a small
    // screen, a large scale) instead of widening the panel past the window;
    // its height takes the scroll bar only while it shows.
    void fitControlsHeight();
    void commitVolumes();
    void commitSliceTime();
    void commitChoices();
    void apply(const DesignSettings &settings, const QString &what);
    // The controls from the model's settings, and the read-out line.
    void showSettings();
    void showResult();

    DesignModel &model_;
    DesignView *view_ = nullptr;
    QLineEdit *volumes_ = nullptr;
    QLineEdit *sliceTime_ = nullptr;
    QComboBox *scale_ = nullptr;
    QComboBox *figure_ = nullptr;
    QCheckBox *derivatives_ = nullptr;
    QCheckBox *orthogonalise_ = nullptr;
    QLabel *readout_ = nullptr;
    QWidget *controlsRow_ = nullptr;
    QScrollArea *controlsScroll_ = nullptr;
};

#pragma once

#include "app/design/DesignModel.h"
#include "app/design/DesignPicture.h"
#include "document/HrfDocument.h"
#include "plot/MatrixPlot.h"
#include "plot/PlotGeometry.h"
#include "plot/Surface.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>

// The Design view: the design's regressors over the run (DesignPicture), the
// samples drawn as the document's Lines box says, or the design matrix as an
// image (its Picture choice, the regressors at start), and a read-out of the
// volume under the pointer or chosen with Left, Right, Home and End (Escape
// hides it). It draws the model's latest result and never starts a
// computation itself.
class DesignView : public QWidget {
    Q_OBJECT
public:
    DesignView(DesignModel &model, std::shared_ptr<HrfDocument> document, QWidget *parent = nullptr);
    ~DesignView() override;

    // The whole redraw through any surface, at the view's size.
    void drawRect(Surface &surface);
    // Pointer handlers, in view space (y upwards).
    void mouseMoved(ViewPoint location);
    void mouseExited();
    // Out-of-range volumes are ignored.
    void showReadout(std::size_t volume);
    std::optional<std::size_t> readoutVolume() const { return readout_; }
    // How the samples are drawn: as the document's Lines box says.
    SampleStyle sampleStyle() const { return document_->visibility().samples; }
    // Which picture of the design the view draws; the read-out keeps its volume.
    DesignPicture::Figure figure() const { return figure_; }
    void setFigure(DesignPicture::Figure figure);
    // The read-out's line, empty while it is hidden.
    QString readoutText() const;

signals:
    void readoutChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void resultChanged();
    std::size_t volumeCount() const;
    void setReadout(std::optional<std::size_t> volume);

    DesignModel &model_;
    std::shared_ptr<HrfDocument> document_;
    HrfDocument::ObserverId observer_ = 0;
    DesignPicture::Figure figure_ = DesignPicture::Figure::Regressors;
    // What the last redraw drew with, for the pointer's hit test: the
    // regressors' geometry or the matrix's layout, as the figure was.
    PlotGeometry geometry_;
    MatrixPlot::Layout matrixLayout_;
    std::optional<std::size_t> readout_;
    std::optional<ViewPoint> pointer_;
    bool drawn_ = false;
    // A new result came while the pointer was over the view: its volume is
    // found again once the result is drawn.
    bool followPointer_ = false;
};

/*
 * Shows the model's latest design and keeps track of which volume is being read out. A new result
 * only schedules a repaint; drawRect then stores the geometry or layout it drew with, and pointer
 * positions are turned into volumes with that stored copy. When the result or the figure changes
 * under a resting pointer, followPointer_ carries the request over to the next draw, since the old
 * geometry no longer fits. Pointer, keys and new results all change the read-out through
 * setReadout, which also tells the listeners.
 */
#include "app/design/DesignView.h"

#include "app/design/DesignPicture.h"
#include "plot/DesignPlot.h"
#include "plot/PainterSurface.h"
#include "widgets/ReadoutKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

constexpr int kDesignViewMinimumWidth = 320;
constexpr int kDesignViewMinimumHeight = 180;

} // namespace

DesignView::DesignView(DesignModel &model, std::shared_ptr<HrfDocument> document, QWidget *parent)
    : QWidget(parent), model_(model), document_(std::move(document)) {
    setObjectName(QStringLiteral("designView"));
    setAccessibleName(tr("Design plot"));
    // Without tracking, Qt reports moves only while a button is held, and the read-out would not
    // follow a plain hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so every path through drawRect has to
    // cover the whole view; the empty frame fills it with white for that reason.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(kDesignViewMinimumWidth, kDesignViewMinimumHeight);
    connect(&model_, &DesignModel::resultChanged, this, &DesignView::resultChanged);
    // The Lines box decides how the samples are drawn.
    observer_ = document_->addObserver([this](unsigned changes) {
        if (changes & HrfDocument::Visibility) update();
    });
}

// The document is shared and may outlive the view, while the observer holds a bare this. Qt drops
// the model's connection by itself, but not this one.
DesignView::~DesignView() { document_->removeObserver(observer_); }

std::size_t DesignView::volumeCount() const {
    const std::shared_ptr<const DesignResult> result = model_.result();
    return result ? result->matrix.times.size() : 0;
}

// Settles what becomes of the read-out under a new result: hidden without a design, found again
// under a resting pointer, otherwise kept by index. A read-out at volume 150 is hidden if the new
// run has 120 volumes, and at volume 80 it stays and shows the new values.
void DesignView::resultChanged() {
    const std::shared_ptr<const DesignResult> result = model_.result();
    if (!result || !result->ok()) {
        // No design: no volume to read out, and no geometry to find one by
        // until a design is drawn again.
        drawn_ = false;
        followPointer_ = false;
        setReadout(std::nullopt);
    } else if (pointer_) {
        // The read-out follows the pointer: its volume is found with the
        // geometry the new result is drawn with (the legend's width is
        // measured as it is drawn).
        followPointer_ = true;
    } else {
        // By key, the same volume while the run holds it.
        setReadout(readout_ && *readout_ < volumeCount() ? readout_ : std::nullopt);
    }
    update();
}

void DesignView::drawRect(Surface &surface) {
    const ViewRect bounds{0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height())};
    const std::shared_ptr<const DesignResult> result = model_.result();
    if (!result || !result->ok()) {
        // No design (the read-out line says why): an empty frame.
        surface.setColor(Colors::white);
        surface.fillRect(bounds);
        surface.setColor(Colors::gray);
        surface.strokeRect(bounds);
        drawn_ = false;
        return;
    }
    if (figure_ == DesignPicture::Figure::Matrix)
        matrixLayout_ = MatrixPlot::draw(surface, DesignPicture::matrixSceneOf(*result, readout_), bounds);
    else
        geometry_ = DesignPicture::draw(surface, *result, sampleStyle(), readout_, bounds);
    // Has to be set before the pointer is followed below, because mouseMoved does nothing until
    // something has been drawn.
    drawn_ = true;
    // The flag is cleared before the call. mouseMoved may move the read-out and so schedule
    // another paint, and that paint must find the flag down or it would repeat the search.
    if (std::exchange(followPointer_, false) && pointer_) mouseMoved(*pointer_);
}

void DesignView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    PainterSurface surface(painter, static_cast<float>(width()), static_cast<float>(height()));
    drawRect(surface);
}

// The position is remembered only once a design has been drawn; over an empty frame the move is
// dropped. Volumes are found by height in the matrix and by time along the x axis in the
// regressors' plot.
void DesignView::mouseMoved(ViewPoint location) {
    const std::shared_ptr<const DesignResult> result = model_.result();
    if (!result || !drawn_) return;
    pointer_ = location;
    setReadout(figure_ == DesignPicture::Figure::Matrix
                   ? matrixLayout_.volumeAt(location.y)
                   : DesignPlot::nearestVolume(result->volumeTimes, geometry_.timeMap(), location.x));
}

// With no pointer over the view the read-out simply stays, as both figures index the same volumes.
void DesignView::setFigure(DesignPicture::Figure figure) {
    if (figure == figure_) return;
    figure_ = figure;
    // The pointer's volume is found again with the new picture's layout.
    if (pointer_) followPointer_ = true;
    update();
}

// Forgetting the pointer matters as much as hiding the line: a later result would otherwise bring
// the read-out back at the old position.
void DesignView::mouseExited() {
    pointer_.reset();
    setReadout(std::nullopt);
}

void DesignView::showReadout(std::size_t volume) {
    if (volume < volumeCount()) setReadout(volume);
}

QString DesignView::readoutText() const {
    const std::shared_ptr<const DesignResult> result = model_.result();
    if (!readout_ || !result) return {};
    return QString::fromStdString(DesignPicture::readoutText(*result, *readout_));
}

// Repaints only when the volume moves, but emits every time, because a new result can change the
// values at an unchanged volume.
void DesignView::setReadout(std::optional<std::size_t> volume) {
    const bool moved = volume != readout_;
    readout_ = volume;
    if (moved) update();
    emit readoutChanged(readoutText());
}

void DesignView::mouseMoveEvent(QMouseEvent *event) {
    const QPointF position = event->position();
    // While a button is held Qt goes on sending moves from outside the widget; these are ignored
    // and the last volume stays.
    if (position.x() < 0 || position.y() < 0 || position.x() >= width() || position.y() >= height()) return;
    // Qt counts y downwards and the view space upwards: in a view 200 high, y = 30 becomes 170.
    mouseMoved({static_cast<float>(position.x()), static_cast<float>(height() - position.y())});
}

void DesignView::leaveEvent(QEvent *) { mouseExited(); }

void DesignView::keyPressEvent(QKeyEvent *event) {
    const std::size_t count = volumeCount();
    // An empty run leaves the key to the parent, and also keeps count - 1 below from wrapping
    // round.
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Escape is taken here only while there is a read-out to hide.
    if (event->key() == Qt::Key_Escape && readout_) {
        mouseExited();
    } else if (const std::optional<std::size_t> target = readoutKeyTarget(event->key(), readout_, count - 1)) {
        showReadout(*target);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    // From here the key's choice holds: with the pointer forgotten, a new result keeps this volume
    // instead of jumping to the one under the mouse. Keys that were not used have already returned
    // and leave the pointer as it was.
    pointer_.reset();
    event->accept();
}

#include "app/hrf/HRFView.h"
#include "app/window/MainWindow.h"
#include "plot/PlotGeometry.h"
#include "widgets/ReadoutField.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <cmath>

namespace {

// Whether a pixel near (x, y) of the image is mostly of the wanted colour.
bool colourNear(const QImage &image, int x, int y, QRgb wanted) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (!image.valid(x + dx, y + dy)) continue;
            const QColor c = image.pixelColor(x + dx, y + dy);
            const int dr = std::abs(c.red() - qRed(wanted));
            const int dg = std::abs(c.green() - qGreen(wanted));
            const int db = std::abs(c.blue() - qBlue(wanted));
            if (dr < 90 && dg < 90 && db < 90) return true;
        }
    }
    return false;
}

// The real window, painted on the offscreen platform: each curve and the grey
// value axis appear where the geometry puts them.
TEST(WindowPaint, CurvesAndAxisLandWhereTheGeometrySays) {
    MainWindow window;
    window.resize(1000, 640);
    HRFView *view = window.view();
    const QImage image = view->grab().toImage();
    ASSERT_FALSE(image.isNull());

    const auto &samples = view->sampleList();
    ASSERT_EQ(samples.size(), 16u);
    const PlotGeometry geometry =
        PlotGeometry::fit(samples, view->model().kernelLength(), view->width(), view->height());
    auto devicePoint = [&](float time, float value) {
        return QPoint(static_cast<int>(std::lround(geometry.xForTime(time))),
                      view->height() - static_cast<int>(std::lround(geometry.yForValue(value))));
    };

    // At 12 s the three curves lie well apart.
    const ResponseSample &at12 = samples[6];
    ASSERT_EQ(at12.time, 12.0f);
    const QPoint red = devicePoint(12, at12.response);
    const QPoint blue = devicePoint(12, -at12.undershoot);
    const QPoint green = devicePoint(12, at12.hrf);
    EXPECT_TRUE(colourNear(image, red.x(), red.y(), qRgb(255, 0, 0)));
    EXPECT_TRUE(colourNear(image, blue.x(), blue.y(), qRgb(0, 0, 255)));
    EXPECT_TRUE(colourNear(image, green.x(), green.y(), qRgb(0, 255, 0)));
    // No curve where none is drawn: well above the peak.
    EXPECT_FALSE(colourNear(image, red.x(), 8, qRgb(255, 0, 0)));

    // The grey value axis at x = 50, and a white background away from everything.
    EXPECT_TRUE(colourNear(image, 50, view->height() / 3, qRgb(160, 160, 160)));
    EXPECT_EQ(image.pixelColor(view->width() - 40, 12), QColor(Qt::white));
}

} // namespace

namespace {

void movePointer(QWidget *view, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// Pointer events reach the read-out only once a redraw has laid the plot
// out, and only while the window is active; leaving hides the read-out.
TEST(WindowPointer, TrackingFollowsTheFirstRedrawAndTheActiveWindow) {
    MainWindow window;
    HRFView *view = window.view();
    const ReadoutField *time = window.findChild<ReadoutField *>("timeCoord");
    ASSERT_NE(time, nullptr);
    view->setUpdatesEnabled(false);  // shown and active, but not yet drawn
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_FALSE(view->trackedBounds());

    movePointer(view, {100, 100});
    EXPECT_TRUE(time->stringValue().isEmpty());

    view->setUpdatesEnabled(true);
    view->repaint();
    ASSERT_TRUE(view->trackedBounds());
    movePointer(view, {50, 100});  // time 0 lies on the value axis
    EXPECT_EQ(time->stringValue(), "Time: 0.00");
    EXPECT_TRUE(time->isShown());
    EXPECT_EQ(time->textColor(), Colors::gray);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(time->isShown());
    EXPECT_EQ(time->stringValue(), "Time: 0.00");

    // Another window takes the focus: movements change nothing.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    movePointer(view, {view->width() - 1.0, 100});
    EXPECT_EQ(time->stringValue(), "Time: 0.00");
    EXPECT_FALSE(time->isShown());
}

} // namespace

namespace {

// Every pixel of the plot follows the pointer, the top row and the right
// column included; a pointer dragged beyond the view does not.
TEST(WindowPointer, EveryPixelOfThePlotIsTracked) {
    MainWindow window;
    HRFView *view = window.view();
    ReadoutField *time = window.findChild<ReadoutField *>("timeCoord");
    ASSERT_NE(time, nullptr);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->repaint();
    const double right = view->width() - 1.0, bottom = view->height() - 1.0;
    struct Case { QPointF at; bool tracked; };
    const Case cases[] = {
        {{0, 0}, true},          {{right, 0}, true},        {{100, 0}, true},
        {{0, bottom}, true},     {{right, bottom}, true},   {{100, 100}, true},
        {{100, -1}, false},      {{100, bottom + 1}, false},
        {{-1, 100}, false},      {{right + 1, 100}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << ", " << c.at.y());
        time->setShown(false);
        movePointer(view, c.at);
        EXPECT_EQ(time->isShown(), c.tracked);
    }
}

} // namespace

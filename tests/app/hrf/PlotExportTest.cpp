#include "app/hrf/HRFView.h"
#include "app/window/MainWindow.h"
#include "app/hrf/PlotExport.h"
#include "app/hrf/DocumentPlot.h"
#include "plot/HrfPlot.h"
#include "support/RecordingSurface.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

class PlotExportTest : public ::testing::Test {
protected:
    PlotExportTest() {
        // Shown, as a user's window is: its form is laid out in its scroll
        // area only then.
        window.resize(900, 560);
        window.show();
        view = window.view();
    }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    MainWindow window;
    HRFView *view = nullptr;
    QTemporaryDir dir;
};

QImage normalised(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); }

} // namespace

// The saved picture at 1x is the window's own picture of the plot, pixel for
// pixel; at 2x it has twice the pixels.
TEST_F(PlotExportTest, PngAtOneScaleIsTheViewsOwnPicture) {
    const QImage onScreen = normalised(view->grab().toImage());
    QString error;
    ASSERT_TRUE(PlotExport::write(view->document(), path("plot.png"), PlotExport::Format::Png, view->size(), 1.0, &error))
        << error.toStdString();
    const QImage saved = normalised(QImage(path("plot.png")));
    ASSERT_EQ(saved.size(), onScreen.size());
    EXPECT_TRUE(saved == onScreen);

    ASSERT_TRUE(PlotExport::write(view->document(), path("plot@2x.png"), PlotExport::Format::Png, view->size(), 2.0, &error));
    EXPECT_EQ(QImage(path("plot@2x.png")).size(), view->size() * 2);
}

// Exporting at another size leaves the read-out's geometry and the bounds
// the pointer is followed in as the last redraw set them.
TEST_F(PlotExportTest, ExportingLeavesTheReadoutGeometryAlone) {
    view->grab();
    const float scaleX = view->plotScaleX();
    const float scaleY = view->plotScaleY();
    const std::optional<ViewRect> tracked = view->trackedBounds();
    PlotExport::image(view->document(), QSize(3000, 100), 2.0);
    EXPECT_EQ(view->plotScaleX(), scaleX);
    EXPECT_EQ(view->plotScaleY(), scaleY);
    ASSERT_TRUE(tracked);
    EXPECT_EQ(view->trackedBounds(), tracked);
}

TEST_F(PlotExportTest, SvgAndPdfAreWholeDocuments) {
    QString error;
    ASSERT_TRUE(PlotExport::write(view->document(), path("plot.svg"), PlotExport::Format::Svg, QSize(450, 250), 1.0, &error))
        << error.toStdString();
    QSvgRenderer svg(path("plot.svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 450, 250));

    ASSERT_TRUE(PlotExport::write(view->document(), path("plot.pdf"), PlotExport::Format::Pdf, QSize(450, 250), 1.0, &error))
        << error.toStdString();
    QFile pdf(path("plot.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1)
        << "one page";
}

TEST_F(PlotExportTest, FormatFollowsTheExtension) {
    EXPECT_EQ(PlotExport::formatForPath("a.PNG"), PlotExport::Format::Png);
    EXPECT_EQ(PlotExport::formatForPath("/x/y.svg"), PlotExport::Format::Svg);
    EXPECT_EQ(PlotExport::formatForPath("plot.pdf"), PlotExport::Format::Pdf);
    EXPECT_EQ(PlotExport::formatForPath("plot.jpg"), std::nullopt);
    EXPECT_EQ(PlotExport::formatForPath("plot"), std::nullopt);
}

// A write that cannot succeed says why, leaves no partial file, and leaves an
// existing file as it was.
TEST_F(PlotExportTest, FailedWritesLeaveNothingBehind) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    const QString cases[] = {path("folder.png"), path("missing/plot.png"), QStringLiteral("/dev/full")};
    for (const QString &target : cases) {
        for (const auto format : {PlotExport::Format::Png, PlotExport::Format::Svg, PlotExport::Format::Pdf}) {
            SCOPED_TRACE(target.toStdString());
            QString error;
            EXPECT_FALSE(PlotExport::write(view->document(), target, format, QSize(200, 100), 1.0, &error));
            EXPECT_TRUE(error.startsWith(QStringLiteral("cannot write "))) << error.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()) << "the device is written, never replaced";
    QString error;
    EXPECT_TRUE(PlotExport::write(view->document(), QStringLiteral("/dev/null"), PlotExport::Format::Png, QSize(20, 10), 1, &error));
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile());
    EXPECT_TRUE(QFileInfo(path("folder.png")).isDir());
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
    // Nothing but the folder was left in the directory: no temporary files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("folder.png")});
}

// Axis titles and a legend are drawn only when asked, and outside the plot's
// own rectangle: the plot gives up the room they take, is drawn whole within
// what is left, and nothing of theirs lies inside it.
TEST_F(PlotExportTest, TitlesAndLegendAreDrawnOutsideThePlotWhenAsked) {
    using Op = RecordingSurface::Op;
    const ViewRect page{0.0f, 0.0f, 800.0f, 500.0f};
    const std::set<std::string> titles{"Time (s)", "Response (arbitrary units)"};
    const std::set<std::string> legend{"Response", "Undershoot (negated)", "HRF"};
    struct Case {
        const char *what;
        PlotExtras extras;
    };
    const Case cases[] = {
        {"titles", {true, false}},
        {"legend", {false, true}},
        {"both", {true, true}},
    };
    const auto inside = [](const ViewRect &r, ViewPoint p) {
        return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSurface frame;
        const ViewRect plot = PlotFrame::draw(frame, page, c.extras, HrfPlot::axisTitles(),
                                              HrfPlot::legendOf(DocumentPlot::sceneOf(view->document())));
        EXPECT_LT(plot.width * plot.height, page.width * page.height) << "the plot gives up room";
        std::set<std::string> drawn;
        for (const auto &call : frame.calls()) {
            if (call.op != Op::DrawText) continue;
            drawn.insert(call.text);
            EXPECT_FALSE(inside(plot, call.from)) << call.text;
        }
        for (const std::string &title : titles) EXPECT_EQ(drawn.count(title), c.extras.axisTitles ? 1u : 0u) << title;
        for (const std::string &name : legend) EXPECT_EQ(drawn.count(name), c.extras.legend ? 1u : 0u) << name;

        // The framed export draws the plot's own frame exactly around that
        // rectangle, and every line of the plot within it.
        RecordingSurface whole;
        PlotExport::Drawing plain = [this](Surface &surface, const ViewRect &bounds, double pixelsPerPoint) {
            DocumentPlot::draw(surface, view->document(), bounds, pixelsPerPoint);
        };
        PlotExport::framed(plain, c.extras, HrfPlot::axisTitles(),
                           HrfPlot::legendOf(DocumentPlot::sceneOf(view->document())))(whole, page, 1.0);
        const auto &calls = whole.calls();
        const auto frameCall = std::find_if(calls.begin(), calls.end(), [](const auto &call) {
            return call.op == Op::StrokeRect && call.rect.width > 300.0f;
        });
        ASSERT_NE(frameCall, calls.end());
        EXPECT_EQ(frameCall->rect, plot);
        for (auto call = frameCall; call != calls.end(); ++call)
            if (call->op == Op::StrokeLine) {
                EXPECT_TRUE(inside(plot, call->from) && inside(plot, call->to))
                    << call->from.x << "," << call->from.y << " to " << call->to.x << "," << call->to.y;
            }
    }
    // Asked for nothing, the export is the window's picture.
    EXPECT_TRUE(normalised(PlotExport::image(view->document(), view->size(), 1.0, PlotExtras{})) ==
                normalised(view->grab().toImage()));
}

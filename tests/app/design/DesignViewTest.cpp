// The window's Design view: its picture through the recording surface, the
// design model that recomputes the regressors only when an input changes (on
// another thread when large, dropping stale results), events files refused
// without a change, and the generator dialogs' settings reaching the generator.

#include "app/design/DesignActions.h"
#include "app/design/DesignModel.h"
#include "app/design/DesignPanel.h"
#include "app/design/DesignPicture.h"
#include "app/design/DesignView.h"
#include "app/files/ExportActions.h"
#include "app/hrf/PlotExport.h"
#include "app/hrf/HRFView.h"
#include "app/design/GeneratorDialog.h"
#include "app/window/MainWindow.h"
#include "design/ConcatenatedDesign.h"
#include "design/DesignGenerator.h"
#include "document/HrfDocument.h"
#include "plot/DesignPlot.h"
#include "plot/MatrixPlot.h"
#include "support/DesignFixtures.h"
#include "support/FileFixtures.h"
#include "support/MessageBoxCatcher.h"
#include "support/RecordingSurface.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>
#include <QFileInfo>
#include <QImage>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Op = RecordingSurface::Op;
using Call = RecordingSurface::Call;

// A 4-s block at 2 s and an impulse at 10 s in one condition, a second
// condition with one block from before the run into it.
std::vector<DesignCondition> smallDesign() {
    return {{"task", {{2.0, 4.0, 1.0}, {10.0, 0.0, 1.0}}}, {"early", {{-3.0, 5.0, 1.0}}}};
}

DesignOptions optionsFor(std::size_t volumes, bool derivatives = false) { return designOptionsFor(volumes, derivatives); }

const ParameterValues &defaults() { return defaultParameterValues(); }

constexpr ViewRect kBounds{0.0f, 0.0f, 450.0f, 250.0f};

// The calls drawn in one colour, up to the next colour.
std::vector<Call> callsIn(const RecordingSurface &surface, const Color &color, Op op) {
    std::vector<Call> found;
    bool inColor = false;
    for (const Call &call : surface.calls()) {
        if (call.op == Op::SetColor) inColor = call.color == color;
        else if (inColor && call.op == op) found.push_back(call);
    }
    return found;
}

bool hasPoint(const std::vector<Call> &lines, ViewPoint point) {
    return std::any_of(lines.begin(), lines.end(), [&](const Call &c) { return c.from == point || c.to == point; });
}

} // namespace

// Events as boxes (cut to the run) and ticks in their condition's row, each
// regressor's samples at the volumes as lines or dots at the exact values, the
// continuous curve in the tint through the same values, and the legend naming
// every column beside the run, the derivatives in the HRF plot's dash styles.
TEST(DesignPictureTest, DrawsEventsRegressorsSamplesAndLegend) {
    for (const bool derivatives : {false, true}) {
        for (const SampleStyle style : {SampleStyle::Lines, SampleStyle::Dots}) {
            SCOPED_TRACE(testing::Message() << "derivatives " << derivatives << ", style " << int(style));
            const DesignResult result = computeDesign(defaults(), smallDesign(), optionsFor(20, derivatives));
            ASSERT_TRUE(result.ok()) << result.error;
            RecordingSurface surface;
            const PlotGeometry geometry = DesignPicture::draw(surface, result, style, std::nullopt, kBounds);
            EXPECT_FLOAT_EQ(geometry.rangeX, 40.0f);

            const Color task = DesignPicture::conditionColor(0);
            const Color early = DesignPicture::conditionColor(1);
            ASSERT_NE(task, early);
            // The block: a box from 2 s to 6 s; the impulse: a tick at 10 s.
            const std::vector<Call> taskBoxes = callsIn(surface, task, Op::FillRect);
            ASSERT_FALSE(taskBoxes.empty());
            EXPECT_FLOAT_EQ(taskBoxes.front().rect.x, geometry.xForTime(2.0f));
            EXPECT_FLOAT_EQ(taskBoxes.front().rect.width, geometry.xForTime(6.0f) - geometry.xForTime(2.0f));
            const std::vector<Call> taskLines = callsIn(surface, task, Op::StrokeLine);
            EXPECT_TRUE(std::any_of(taskLines.begin(), taskLines.end(), [&](const Call &c) {
                return c.from.x == geometry.xForTime(10.0f) && c.to.x == c.from.x && c.to.y > c.from.y;
            }));
            // The early block shows from 0 s to its end at 2 s, below the task's row.
            const std::vector<Call> earlyBoxes = callsIn(surface, early, Op::FillRect);
            ASSERT_FALSE(earlyBoxes.empty());
            EXPECT_FLOAT_EQ(earlyBoxes.front().rect.x, geometry.xForTime(0.0f));
            EXPECT_FLOAT_EQ(earlyBoxes.front().rect.width, geometry.xForTime(2.0f) - geometry.xForTime(0.0f));
            EXPECT_LT(earlyBoxes.front().rect.y, taskBoxes.front().rect.y);
            // Rows below the smallest value drawn.
            EXPECT_LT(taskBoxes.front().rect.y + taskBoxes.front().rect.height,
                      geometry.yForValue(*std::min_element(result.samples[0].begin(), result.samples[0].end())));

            // Samples at every volume at its value, in the condition's colour.
            const std::vector<float> &samples = result.samples[0];
            ASSERT_EQ(samples.size(), 20u);
            for (std::size_t n = 0; n < samples.size(); ++n) {
                const ViewPoint point{geometry.xForTime(result.volumeTimes[n]), geometry.yForValue(samples[n])};
                if (style == SampleStyle::Lines) {
                    EXPECT_TRUE(hasPoint(taskLines, point)) << "volume " << n;
                } else {
                    const std::vector<Call> dots = callsIn(surface, task, Op::FillRect);
                    EXPECT_TRUE(std::any_of(dots.begin(), dots.end(), [&](const Call &c) {
                        return c.rect.x == point.x && c.rect.y == point.y;
                    })) << "volume " << n;
                }
            }
            // The continuous curve passes through the samples' values at their times.
            const std::vector<Call> tint = callsIn(surface, DesignPicture::tintOf(task), Op::StrokeLine);
            ASSERT_FALSE(tint.empty());
            const auto peak = std::max_element(samples.begin(), samples.end());
            float highest = -1e9f;
            for (const Call &c : tint) highest = std::max({highest, c.from.y, c.to.y});
            EXPECT_NEAR(highest, geometry.yForValue(*peak), 0.3f * (geometry.yForValue(*peak) - geometry.yForValue(0)));

            // The legend names each column once, in a column right of the
            // run's end, so that it covers no data.
            std::vector<std::string> names;
            for (const Call &c : surface.calls())
                if (c.op == Op::DrawText && !c.text.empty() && std::isalpha(static_cast<unsigned char>(c.text[0]))) {
                    names.push_back(c.text);
                    EXPECT_GT(c.from.x, geometry.xForTime(result.runLength)) << c.text;
                }
            for (const Call &c : tint) EXPECT_LE(std::max(c.from.x, c.to.x), geometry.xForTime(result.runLength));
            std::vector<std::string> expected;
            for (const DesignColumn &column : result.matrix.columns) expected.push_back(column.name);
            EXPECT_EQ(names, expected);
            const auto styles = std::count_if(surface.calls().begin(), surface.calls().end(), [](const Call &c) {
                return c.op == Op::SetLineStyle && (c.style == LineStyle::Dashed || c.style == LineStyle::DashDot);
            });
            EXPECT_EQ(styles > 0, derivatives);
        }
    }
}

// The read-out's volume: a ring on each regressor at its sample; and the
// pointer finds the nearest volume through the time map drawn with.
TEST(DesignPictureTest, MarksTheReadoutVolumeAndFindsTheNearest) {
    const DesignResult result = computeDesign(defaults(), smallDesign(), optionsFor(20));
    RecordingSurface surface;
    const PlotGeometry geometry = DesignPicture::draw(surface, result, SampleStyle::Lines, 7, kBounds);
    std::vector<Call> rings;
    for (const Call &c : surface.calls())
        if (c.op == Op::StrokeEllipse) rings.push_back(c);
    ASSERT_EQ(rings.size(), 2u);
    const float x = geometry.xForTime(result.volumeTimes[7]);
    EXPECT_FLOAT_EQ(rings[0].rect.x + rings[0].rect.width / 2, x);
    EXPECT_FLOAT_EQ(rings[0].rect.y + rings[0].rect.height / 2, geometry.yForValue(result.samples[0][7]));

    const ScaleMap map = geometry.timeMap();
    struct Case {
        float pointerTime;
        std::size_t volume;
    };
    for (const Case c : {Case{-5.0f, 0}, Case{0.9f, 0}, Case{1.1f, 1}, Case{14.2f, 7}, Case{500.0f, 19}})
        EXPECT_EQ(DesignPlot::nearestVolume(result.volumeTimes, map, map.transform(c.pointerTime)), c.volume)
            << c.pointerTime;
    EXPECT_EQ(DesignPlot::nearestVolume({}, map, 100.0f), std::nullopt);
    EXPECT_NE(DesignPicture::readoutText(result, 7).find("Volume: 7"), std::string::npos);
}

// A concatenated session's picture marks where each run after the first
// starts with a dashed line across the plot, and the events at their session
// times; one run's picture has no such line.
TEST(DesignPictureTest, MarksWhereEachRunOfASessionStarts) {
    const std::vector<SessionRunEvents> runs{{"a", smallDesign(), 20}, {"b", smallDesign(), 15}, {"c", smallDesign(), 10}};
    const DesignResult session = computeSession(defaults(), runs, optionsFor(0));
    ASSERT_TRUE(session.ok()) << session.error;
    ASSERT_EQ(session.runStarts, (std::vector<float>{40.0f, 70.0f}));
    const auto runLines = [](const RecordingSurface &surface) {
        LineStyle style = LineStyle::Solid;
        std::vector<Call> dashed;
        bool inTick = false;
        for (const Call &c : surface.calls()) {
            if (c.op == Op::SetLineStyle) style = c.style;
            else if (c.op == Op::SetColor) inTick = c.color == Colors::tick;
            else if (c.op == Op::StrokeLine && inTick && style == LineStyle::Dashed) dashed.push_back(c);
        }
        return dashed;
    };
    RecordingSurface surface;
    const PlotGeometry geometry = DesignPicture::draw(surface, session, SampleStyle::Lines, std::nullopt, kBounds);
    EXPECT_FLOAT_EQ(geometry.rangeX, 90.0f);
    const std::vector<Call> lines = runLines(surface);
    ASSERT_EQ(lines.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(lines[k].from.x, geometry.xForTime(session.runStarts[k]));
        EXPECT_FLOAT_EQ(lines[k].to.x, lines[k].from.x);
        EXPECT_FLOAT_EQ(std::abs(lines[k].to.y - lines[k].from.y), kBounds.height);
    }
    // Run b's block at 2 s is boxed at 42 s.
    const std::vector<Call> boxes = callsIn(surface, DesignPicture::conditionColor(0), Op::FillRect);
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                            [&](const Call &c) { return c.rect.x == geometry.xForTime(42.0f); }));

    RecordingSurface one;
    DesignPicture::draw(one, computeDesign(defaults(), smallDesign(), optionsFor(20)), SampleStyle::Lines, std::nullopt,
                        kBounds);
    EXPECT_TRUE(runLines(one).empty());
}

namespace {

// The colour the picture leaves at a point: that of the last rectangle
// filled over it.
std::optional<Color> colorAt(const RecordingSurface &surface, ViewPoint point) {
    std::optional<Color> found;
    Color current;
    for (const Call &call : surface.calls()) {
        if (call.op == Op::SetColor) current = call.color;
        if (call.op == Op::FillRect && point.x >= call.rect.x && point.x <= call.rect.x + call.rect.width &&
            point.y >= call.rect.y && point.y <= call.rect.y + call.rect.height)
            found = current;
    }
    return found;
}

ViewPoint cellMiddle(const MatrixPlot::Layout &layout, std::size_t volume, std::size_t column) {
    return {(layout.columnLeft(column) + layout.columnLeft(column + 1)) / 2,
            (layout.rowTop(volume) + layout.rowBottom(volume)) / 2};
}

} // namespace

// The matrix image: each cell, at its volume's row (the first on top) and
// its column, in the grey of its value over the column's largest magnitude,
// from black at -1 to white at 1 (derivatives negative in places); the
// names above their columns in order, the volumes labelled on the left, and
// the read-out's volume outlined across the row.
TEST(DesignPictureTest, DrawsTheMatrixAsGreysScaledPerColumn) {
    const DesignResult result = computeDesign(defaults(), smallDesign(), optionsFor(20, true));
    ASSERT_TRUE(result.ok()) << result.error;
    const MatrixScene scene = DesignPicture::matrixSceneOf(result, 7);
    RecordingSurface surface;
    const MatrixPlot::Layout layout = MatrixPlot::draw(surface, scene, kBounds);
    const std::vector<DesignColumn> &columns = result.matrix.columns;
    ASSERT_EQ(layout.columns, columns.size());
    ASSERT_EQ(layout.volumes, 20u);
    EXPECT_GT(layout.rowTop(0), layout.rowTop(19));
    bool black = false, white = false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        double largest = 0.0;
        for (const double v : columns[c].values) largest = std::max(largest, std::abs(v));
        for (std::size_t n = 0; n < 20; ++n) {
            const float grey = static_cast<float>((columns[c].values[n] / largest + 1.0) / 2.0);
            const std::optional<Color> drawn = colorAt(surface, cellMiddle(layout, n, c));
            ASSERT_TRUE(drawn.has_value()) << columns[c].name << " volume " << n;
            EXPECT_NEAR(drawn->red, grey, 1e-6f) << columns[c].name << " volume " << n;
            EXPECT_EQ(drawn->red, drawn->green);
            black = black || drawn->red == 0.0f;
            white = white || drawn->red == 1.0f;
        }
    }
    EXPECT_TRUE(black && white) << "each column reaches its largest magnitude";

    // The names, left to right in the columns' order, above the image.
    std::vector<std::string> names;
    std::vector<float> nameX;
    for (const Call &c : surface.calls())
        if (c.op == Op::DrawText && std::isalpha(static_cast<unsigned char>(c.text[0]))) {
            names.push_back(c.text);
            nameX.push_back(c.from.x + 3.0f * static_cast<float>(c.text.size()));
            EXPECT_GE(c.from.y, layout.image.y + layout.image.height) << c.text;
            EXPECT_LE(c.from.y + 14.0f, kBounds.height) << c.text;
        }
    std::vector<std::string> expected;
    for (const DesignColumn &column : columns) expected.push_back(column.name);
    EXPECT_EQ(names, expected);
    // Each centred over its column, unless it would then pass the picture's
    // right edge, where it ends.
    for (std::size_t c = 0; c < nameX.size(); ++c) {
        const float half = 3.0f * static_cast<float>(names[c].size());
        const float centre = (layout.columnLeft(c) + layout.columnLeft(c + 1)) / 2;
        EXPECT_NEAR(nameX[c], std::min(centre, kBounds.width - half), 1e-3f) << names[c];
    }
    // Volume 0 is labelled beside the top row.
    EXPECT_TRUE(std::any_of(surface.calls().begin(), surface.calls().end(), [&](const Call &c) {
        return c.op == Op::DrawText && c.text == "0" && c.from.x < layout.image.x && c.from.y < layout.rowTop(0) &&
               c.from.y + 14.0f > layout.rowBottom(0);
    }));
    const std::vector<Call> outlines = callsIn(surface, Color{0.0f, 0.45f, 0.70f, 1.0f}, Op::StrokeRect);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].rect, (ViewRect{layout.image.x, layout.rowBottom(7), layout.image.width,
                                          layout.rowTop(7) - layout.rowBottom(7)}));

    // The pointer's height finds the row under it, the nearest beyond the image.
    struct Case {
        float y;
        std::optional<std::size_t> volume;
    };
    const float top = layout.image.y + layout.image.height;
    for (const Case c : {Case{top + 50.0f, 0}, Case{layout.rowTop(0) - 0.01f, 0}, Case{layout.rowBottom(0) - 0.01f, 1},
                         Case{(layout.rowTop(12) + layout.rowBottom(12)) / 2, 12}, Case{-10.0f, 19},
                         Case{std::nanf(""), std::nullopt}})
        EXPECT_EQ(layout.volumeAt(c.y), c.volume) << c.y;
}

// A column of zeros shows mid grey rather than dividing by 0, a value that is
// not a number shows red, and a larger column does not pale a smaller one.
TEST(DesignPictureTest, MatrixGreysOfZeroAndNonFiniteColumns) {
    const std::vector<double> zeros{0.0, 0.0, 0.0};
    const std::vector<double> small{0.0, -0.001, 0.002};
    const std::vector<double> broken{1.0, std::nan(""), 4.0};
    const MatrixScene scene{{"zeros", "small", "broken"}, {zeros, small, broken}, 3, std::nullopt};
    RecordingSurface surface;
    const MatrixPlot::Layout layout = MatrixPlot::draw(surface, scene, kBounds);
    struct Case {
        std::size_t volume, column;
        Color color;
    };
    for (const Case c : {Case{0, 0, Color::white(0.5f)}, Case{2, 0, Color::white(0.5f)}, Case{1, 1, Color::white(0.25f)},
                         Case{2, 1, Color::white(1.0f)}, Case{0, 2, Color::white(0.625f)},
                         Case{1, 2, Colors::red}, Case{2, 2, Color::white(1.0f)}})
        EXPECT_EQ(colorAt(surface, cellMiddle(layout, c.volume, c.column)), c.color)
            << "volume " << c.volume << ", column " << c.column;
}

class DesignModelTest : public testing::Test {
protected:
    // The model's result against the design computed directly for the document's parameters.
    void expectMatchesDocument() {
        model.waitForResult();
        ASSERT_TRUE(model.isCurrent());
        DesignOptions options = model.settings().options;
        options.volumes = model.volumeCount();
        const DesignBuild direct = buildDesignMatrix(parameterValues(document->model()), model.conditions(), options);
        ASSERT_TRUE(direct.ok());
        ASSERT_TRUE(model.result()->ok());
        ASSERT_EQ(model.result()->matrix.columns.size(), direct.matrix.columns.size());
        for (std::size_t k = 0; k < direct.matrix.columns.size(); ++k)
            EXPECT_EQ(model.result()->matrix.columns[k].values, direct.matrix.columns[k].values);
        EXPECT_EQ(model.result()->matrix.times, direct.matrix.times);
    }

    // Draws the view once at a fixed size and moves the pointer over it.
    static void pointAtTheMiddle(DesignView &view) {
        view.resize(450, 250);
        RecordingSurface surface;
        view.drawRect(surface);
        view.mouseMoved({200.0f, 100.0f});
    }

    std::shared_ptr<HrfDocument> document = std::make_shared<HrfDocument>();
    DesignModel model{document};
};

// A parameter, the TR or a setting changes the regressors; the same bits,
// a redraw or a pointer move start nothing.
TEST_F(DesignModelTest, RecomputesOnlyWhenAnInputChanges) {
    model.setConditions(smallDesign());
    expectMatchesDocument();
    const std::uint64_t started = model.computationsStarted();
    const auto before = model.result();

    document->setParameter(Parameter::ResponseDelay, document->model().get(Parameter::ResponseDelay));
    EXPECT_EQ(model.computationsStarted(), started);
    EXPECT_EQ(model.result(), before);

    DesignView view(model, document);
    pointAtTheMiddle(view);
    EXPECT_TRUE(view.readoutVolume().has_value());
    EXPECT_EQ(model.computationsStarted(), started);

    document->setParameter(Parameter::ResponseDelay, 8.0f);
    EXPECT_EQ(model.computationsStarted(), started + 1);
    expectMatchesDocument();
    EXPECT_NE(model.result()->matrix.columns[0].values, before->matrix.columns[0].values);

    // The TR changes the volume times and the default run length.
    const std::size_t volumes = model.volumeCount();
    document->setParameter(Parameter::Tr, 1.0f);
    expectMatchesDocument();
    EXPECT_GT(model.volumeCount(), volumes);

    DesignSettings settings = model.settings();
    settings.options.derivatives = true;
    settings.options.sliceTimeReference = 0.5;
    settings.volumes = 30;
    model.setSettings(settings);
    expectMatchesDocument();
    EXPECT_EQ(model.result()->matrix.columns.size(), 6u);
    EXPECT_EQ(model.result()->matrix.times[0], 0.5);
}

// A large design is computed on another thread, one computation at a time:
// a burst of changes (a held stepper) while one runs starts a single next one
// from the latest inputs when it ends, the older result shown meanwhile; the
// one kept belongs to the last change.
TEST_F(DesignModelTest, LargeDesignsComputeOneAtATimeFromTheLatestInputs) {
    std::vector<DesignCondition> conditions(3);
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        conditions[c].name = "c" + std::to_string(c);
        for (int i = 0; i < 500; ++i) conditions[c].events.push_back({i * 7.2 + c * 2.4, (i % 3) * 0.5, 1.0});
    }
    // An hour at TR 0.5 with derivatives: more work than the GUI thread takes on.
    document->setParameter(Parameter::Tr, 0.5f);
    DesignSettings settings;
    settings.options.derivatives = true;
    model.setSettings(settings);
    DesignOptions options = settings.options;
    options.volumes = defaultVolumeCount(conditions, 0.5, document->model().kernelLength());
    ASSERT_GT(designWork(parameterValues(document->model()), conditions, options), DesignModel::kThreadWork);
    model.setConditions(conditions);
    EXPECT_FALSE(model.isCurrent());
    EXPECT_TRUE(model.isComputing());
    int results = 0;
    QObject::connect(&model, &DesignModel::resultChanged, [&] { ++results; });
    for (int step = 0; step < 20; ++step)
        document->setParameter(Parameter::ResponseDelay, 5.0f + 0.1f * static_cast<float>(step));
    EXPECT_FALSE(model.isCurrent());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isCurrent(); }, 60'000));
    // The first computation's result, then the latest inputs'; nothing between.
    EXPECT_EQ(results, 2);
    EXPECT_FALSE(model.isComputing());
    expectMatchesDocument();

    // Waiting for the result while the inputs change takes the current one at once.
    document->setParameter(Parameter::ResponseDelay, 7.0f);
    document->setParameter(Parameter::ResponseDelay, 5.5f);
    EXPECT_FALSE(model.isCurrent());
    expectMatchesDocument();
    // Results finishing later belong to older inputs: none replaces the current one.
    const auto taken = model.result();
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.result(), taken);

    // A model destroyed while it computes waits for its computation.
    {
        DesignModel leaving(document);
        leaving.setSettings(settings);
        leaving.setConditions(conditions);
        EXPECT_TRUE(leaving.isComputing());
    }
}

// A kernel length that is not finite and above 0 would carry every event to
// the end of a run as long as the limit: the design is refused at once, on
// this thread, with the reason, and comes back with a usable length; the
// view reads out nothing meanwhile.
TEST_F(DesignModelTest, KernelLengthsADesignCannotUseAreRefusedAtOnce) {
    model.setConditions(smallDesign());
    for (const float kernel : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(), 0.0f, -4.0f}) {
        SCOPED_TRACE(kernel);
        document->setParameter(Parameter::KernelLength, kernel);
        EXPECT_TRUE(model.isCurrent());
        EXPECT_FALSE(model.isComputing());
        ASSERT_FALSE(model.result()->ok());
        EXPECT_NE(model.result()->error.find("kernel length"), std::string::npos) << model.result()->error;
    }
    document->setParameter(Parameter::KernelLength, 32.0f);
    expectMatchesDocument();

    // The view reads out nothing while there is no design, and follows the
    // pointer again once one is drawn.
    DesignView view(model, document);
    pointAtTheMiddle(view);
    ASSERT_TRUE(view.readoutVolume().has_value());
    document->setParameter(Parameter::KernelLength, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(view.readoutVolume().has_value());
    EXPECT_TRUE(view.readoutText().isEmpty());
    view.mouseMoved({250.0f, 100.0f});
    EXPECT_FALSE(view.readoutVolume().has_value());
    document->setParameter(Parameter::KernelLength, 32.0f);
    RecordingSurface redrawn;
    view.drawRect(redrawn);
    EXPECT_TRUE(view.readoutVolume().has_value());
}

class DesignWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<MainWindow>();
        window->show();
    }
    QString write(const char *name, const QByteArray &bytes) const {
        const QString path = folder.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    DesignActions &design() const { return window->design(); }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};

// Hidden at start; shown with the events' design; a refused file (in any
// format, or one of several) says which file and line, and changes nothing.
TEST_F(DesignWindowTest, OpensEventsAndARefusedFileChangesNothing) {
    EXPECT_FALSE(design().dock()->isVisible());
    const QString good = write("good_events.tsv", "onset\tduration\ttrial_type\n0\t20\tblock\n32.5\t0\tbeep\n");
    // Dropped on the window, as File ▸ Open Events… opens it.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(good)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(design().dock()->isVisible());
    ASSERT_EQ(design().model().conditions().size(), 2u);
    // The status bar says how the content was read.
    EXPECT_EQ(window->statusBar()->currentMessage(),
              good + QStringLiteral(": read as a BIDS events.tsv: its header names onset and duration"));
    design().model().waitForResult();
    const auto shown = design().model().result();

    struct Case {
        const char *name;
        QByteArray content;
        const char *line;
    };
    const Case cases[] = {
        {"bad_events.tsv", "onset\tduration\n1\t2\n3\tlong\n", "line 3"},
        {"bad.txt", "0 10 1\n20 x 1\n", "line 2"},
    };
    for (const Case &c : cases) {
        const QString bad = write(c.name, c.content);
        MessageBoxCatcher catcher;
        EXPECT_FALSE(design().openEvents({good, bad}));
        ASSERT_EQ(catcher.texts().size(), 1);
        EXPECT_TRUE(catcher.texts().front().contains(QLatin1String(c.name))) << catcher.texts().front().toStdString();
        EXPECT_TRUE(catcher.texts().front().contains(QLatin1String(c.line))) << catcher.texts().front().toStdString();
        EXPECT_FALSE(catcher.texts().front().contains(QLatin1Char('\n')));
        EXPECT_EQ(design().model().conditions().size(), 2u);
        EXPECT_EQ(design().model().result(), shown);
    }
}

// Each dialog's fields reach the generator as typed; a refused setting keeps
// the design as it was.
// A generator dialog refuses what cannot be made with a sentence (the
// design layer's reasons start in lower case, to follow a name), and is wide
// enough for the window manager to show its whole title.
TEST_F(DesignWindowTest, GeneratorDialogsSpeakInSentencesUnderTheirWholeTitle) {
    struct Case {
        GeneratorDialog::Kind kind;
        const char *field;
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {GeneratorDialog::Kind::Block, "blockSeconds", "0", "The block length must be a positive number of seconds"},
        {GeneratorDialog::Kind::EventRelated, "jitter", "9",
         "The jitter must be 0 or more and less than the mean interval"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        GeneratorDialog dialog(c.kind);
        QFont bold = dialog.font();
        bold.setBold(true);
        EXPECT_GT(dialog.minimumWidth(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()));
        dialog.findChild<QLineEdit *>(QLatin1String(c.field))->setText(QLatin1String(c.text));
        MessageBoxCatcher catcher;
        dialog.accept();
        ASSERT_EQ(catcher.texts().size(), 1);
        EXPECT_EQ(catcher.texts().front(), QLatin1String(c.message));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST_F(DesignWindowTest, GeneratorDialogsMakeTheGeneratorsDesign) {
    GeneratorDialog block(GeneratorDialog::Kind::Block);
    block.findChild<QLineEdit *>(QStringLiteral("blockSeconds"))->setText(QStringLiteral("12.5"));
    block.findChild<QLineEdit *>(QStringLiteral("restSeconds"))->setText(QStringLiteral("7"));
    block.findChild<QLineEdit *>(QStringLiteral("blockCount"))->setText(QStringLiteral("3"));
    ASSERT_TRUE(design().useGenerated(block));
    const GeneratedDesign expectedBlock = blockDesign(12.5, 7.0, 3);
    ASSERT_EQ(design().model().conditions().size(), 1u);
    const DesignCondition &made = design().model().conditions().front();
    EXPECT_EQ(made.name, expectedBlock.condition.name);
    ASSERT_EQ(made.events.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(made.events[i].onset, expectedBlock.condition.events[i].onset);
        EXPECT_EQ(made.events[i].duration, 12.5);
    }
    EXPECT_TRUE(design().dock()->isVisible());

    GeneratorDialog events(GeneratorDialog::Kind::EventRelated);
    const std::pair<const char *, const char *> fields[] = {
        {"eventCount", "25"}, {"meanInterval", "3"}, {"jitter", "1.5"}, {"eventDuration", "0.5"}, {"seed", "42"}};
    for (const auto &[name, text] : fields)
        events.findChild<QLineEdit *>(QLatin1String(name))->setText(QLatin1String(text));
    // The dialog shows the command line's text for the design, seed and all,
    // and that text makes the very design the dialog makes.
    const QString shown = events.findChild<QLabel *>(QStringLiteral("generatorCommandLine"))->text();
    EXPECT_EQ(shown, QStringLiteral("--generate=event:count=25,interval=3,jitter=1.5,duration=0.5,seed=42"));
    const GeneratorRead fromText = readGeneratorText(shown.mid(shown.indexOf(QLatin1Char('=')) + 1).toStdString());
    ASSERT_TRUE(fromText.ok()) << fromText.error;
    ASSERT_TRUE(design().useGenerated(events));
    const GeneratedDesign expected = eventRelatedDesign(25, 3.0, 1.5, 0.5, 42);
    EXPECT_EQ(generateDesign(fromText.request).condition.events.back().onset, expected.condition.events.back().onset);
    const std::vector<DesignEvent> &got = design().model().conditions().front().events;
    ASSERT_EQ(got.size(), expected.condition.events.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].onset, expected.condition.events[i].onset);
        EXPECT_EQ(got[i].duration, 0.5);
    }

    // Not a number, not whole, out of the generator's range: refused, nothing changes.
    for (const auto &[name, text] : {std::pair{"seed", "1.5"}, std::pair{"jitter", "lots"}, std::pair{"jitter", "4"}}) {
        GeneratorDialog refused(GeneratorDialog::Kind::EventRelated);
        refused.findChild<QLineEdit *>(QLatin1String(name))->setText(QLatin1String(text));
        EXPECT_FALSE(refused.generate().ok()) << name << " " << text;
        EXPECT_TRUE(refused.findChild<QLabel *>(QStringLiteral("generatorCommandLine"))->text().isEmpty());
        EXPECT_FALSE(design().useGenerated(refused));
        EXPECT_EQ(design().model().conditions().front().events.size(), expected.condition.events.size());
    }
}

// Events are read with the command line's choices: a format given whatever
// the content says, and an AFNI file's run; the Open dialog asks for the run
// when a file it reads as AFNI's holds more than one.
TEST_F(DesignWindowTest, OpensEventsWithTheCommandLinesChoices) {
    const QString runs = write("faces.1D", "10 20\n# the second run\n5:2 30\n\n");
    const QString fsl = write("cue.txt", "4 1 1\n");
    const QString bids = write("task_events.tsv", "onset\tduration\n3\t1\n");
    struct Case {
        QString path;
        std::optional<EventFormat> format;
        int run;
        std::vector<double> onsets;
        int afniRuns;
    };
    const Case cases[] = {
        {runs, std::nullopt, 1, {10.0, 20.0}, 2}, {runs, std::nullopt, 2, {5.0, 30.0}, 2},
        {runs, EventFormat::Afni, 2, {5.0, 30.0}, 2}, {fsl, std::nullopt, 1, {4.0}, 0},
        {fsl, EventFormat::Afni, 1, {4.0, 1.0, 1.0}, 1}, {bids, std::nullopt, 1, {3.0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.toStdString() << " run " << c.run);
        EXPECT_EQ(DesignActions::afniRuns({c.path}, c.format), c.afniRuns);
        EventReadOptions options;
        options.format = c.format;
        options.afniRun = c.run;
        ASSERT_TRUE(design().openEvents({c.path}, options));
        std::vector<double> onsets;
        for (const DesignEvent &event : design().model().conditions().front().events) onsets.push_back(event.onset);
        EXPECT_EQ(onsets, c.onsets);
    }
    EXPECT_EQ(DesignActions::afniRuns({fsl, runs}, std::nullopt), 2);
    // A run the file does not hold is refused, naming the file.
    MessageBoxCatcher catcher;
    EventReadOptions third;
    third.afniRun = 3;
    EXPECT_FALSE(design().openEvents({runs}, third));
    ASSERT_EQ(catcher.texts().size(), 1);
    EXPECT_TRUE(catcher.texts().front().contains(QLatin1String("faces.1D")));
}

// Every change of the design is a step of the window's one history, among
// the parameters' steps: undo walks back through events, settings and
// parameters in order, redo forward again. New events let a typed run length
// go (it would cut them short), and say so.
TEST_F(DesignWindowTest, DesignChangesAreStepsOfTheOneHistory) {
    QUndoStack &history = *window->undoHistory();
    DesignPanel &panel = *design().panel();
    auto *volumes = panel.findChild<QLineEdit *>(QStringLiteral("designVolumes"));
    auto *derivatives = panel.findChild<QCheckBox *>(QStringLiteral("designDerivatives"));
    ASSERT_TRUE(volumes && derivatives);
    const QString events = write("task.txt", "2 4 1\n10 0 1\n");
    GeneratorDialog block(GeneratorDialog::Kind::Block);

    struct Step {
        const char *undoText;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"Open Events", [&] { ASSERT_TRUE(design().openEvents({events})); }},
        {"Volumes",
         [&] {
             volumes->setText(QStringLiteral("30"));
             emit volumes->editingFinished();
         }},
        {"Derivatives", [&] { derivatives->setChecked(true); }},
        {"Delay",
         [&] {
             HRF values = window->document().model();
             values.set(Parameter::ResponseDelay, 7.0f);
             window->applyParameters(values, QStringLiteral("Delay"));
         }},
        {"New Block Design", [&] { ASSERT_TRUE(design().useGenerated(block)); }},
    };
    struct Seen {
        DesignModel::State design;
        HRF parameters;
    };
    auto seen = [&] { return Seen{design().model().state(), window->document().model()}; };
    auto expectSeen = [&](const Seen &expected) {
        EXPECT_EQ(design().model().state().conditions, expected.design.conditions);
        EXPECT_EQ(design().model().settings(), expected.design.settings);
        EXPECT_EQ(window->document().model().responseDelay(), expected.parameters.responseDelay());
        EXPECT_EQ(volumes->text(), expected.design.settings.volumes ? QString::number(*expected.design.settings.volumes)
                                                                    : QString());
        EXPECT_EQ(derivatives->isChecked(), expected.design.settings.options.derivatives);
    };
    std::vector<Seen> states{seen()};
    const int start = history.count();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.undoText);
        step.act();
        EXPECT_EQ(history.count(), start + static_cast<int>(states.size()));
        EXPECT_EQ(history.undoText(), QLatin1String(step.undoText));
        states.push_back(seen());
    }
    EXPECT_EQ(states[2].design.settings.volumes, std::optional<std::size_t>(30));
    // The generated design has the run its events need, and the status bar says the typed one went.
    EXPECT_FALSE(design().model().settings().volumes.has_value());
    EXPECT_EQ(design().model().volumeCount(), design().model().defaultVolumes());
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QLatin1String("Volumes"))) <<
        window->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(design().model().settings().options.derivatives);

    for (std::size_t i = states.size() - 1; i-- > 0;) {
        SCOPED_TRACE(i);
        history.undo();
        expectSeen(states[i]);
    }
    EXPECT_FALSE(design().model().hasEvents());
    for (std::size_t i = 1; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        history.redo();
        expectSeen(states[i]);
    }
    design().model().waitForResult();
    EXPECT_EQ(design().model().result()->matrix.times.size(), design().model().defaultVolumes());
}

// Export Design writes what the view shows; Copy's text is the same matrix as TSV.
TEST_F(DesignWindowTest, ExportsTheMatrixShown) {
    const QString events = write("task.txt", "2 4 1\n10 0 1\n");
    ASSERT_TRUE(design().openEvents({events}));
    const QString path = folder.filePath(QStringLiteral("design.tsv"));
    ASSERT_TRUE(design().exportDesignTo(path, SampleFormat::Tsv));
    const QByteArray written = contentOf(path);
    EXPECT_TRUE(written.startsWith("time\ttask\n"));
    EXPECT_EQ(QString::fromUtf8(written), design().matrixText());

    // The file dialog's filter and the name typed: a table's extension
    // decides, and FSL's folder is named without one.
    struct Case {
        const char *typed;
        SampleFormat chosen;
        const char *path;
        SampleFormat format;
    };
    const Case cases[] = {
        {"/d/design.tsv", SampleFormat::Fsl, "/d/design", SampleFormat::Fsl},
        {"/d/my.design.1D", SampleFormat::Fsl, "/d/my.design", SampleFormat::Fsl},
        {"/d/evs", SampleFormat::Fsl, "/d/evs", SampleFormat::Fsl},
        {"/d/evs.txt", SampleFormat::Fsl, "/d/evs.txt", SampleFormat::Fsl},
        {"/d/design.csv", SampleFormat::Tsv, "/d/design.csv", SampleFormat::Csv},
        {"/d/design", SampleFormat::Afni, "/d/design", SampleFormat::Afni},
        {"/d/design.txt", SampleFormat::Csv, "/d/design.txt", SampleFormat::Csv},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const DesignActions::ExportTarget target = DesignActions::exportTarget(QLatin1String(c.typed), c.chosen);
        EXPECT_EQ(target.path, QLatin1String(c.path));
        EXPECT_EQ(target.format, c.format);
    }
    const DesignActions::ExportTarget fsl = DesignActions::exportTarget(path, SampleFormat::Fsl);
    ASSERT_TRUE(design().exportDesignTo(fsl.path, fsl.format));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("design"))).isDir());
}

// While the Design view has the focus, Edit ▸ Copy copies the design matrix
// and Export Plot saves the Design view's picture; elsewhere both
// keep to the HRF plot.
TEST_F(DesignWindowTest, CopyAndExportPlotFollowTheFocus) {
    ASSERT_TRUE(design().openEvents({write("task.txt", "2 4 1\n10 0 1\n")}));
    QAction *copy = window->findChild<QAction *>(QStringLiteral("copyAction"));
    ASSERT_NE(copy, nullptr);
    DesignView *view = design().panel()->view();
    QApplication::setActiveWindow(window.get());

    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return design().hasFocus(); }, 1000));
    QGuiApplication::clipboard()->clear();
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), design().matrixText());
    const QString designPlot = folder.filePath(QStringLiteral("design.png"));
    ASSERT_TRUE(window->exports().exportPlotTo(designPlot, PlotExport::Format::Png));
    // As wide as the view and at least as tall as the HRF plot: the view is
    // a strip below the plot, too low for a picture of its own.
    EXPECT_EQ(QImage(designPlot).size(), QSize(view->width(), std::max(view->height(), window->view()->height())));

    window->view()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !design().hasFocus(); }, 1000));
    copy->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QLatin1String("time\tresponse")));
    const QString hrfPlot = folder.filePath(QStringLiteral("hrf.png"));
    ASSERT_TRUE(window->exports().exportPlotTo(hrfPlot, PlotExport::Format::Png));
    EXPECT_EQ(QImage(hrfPlot).convertToFormat(QImage::Format_RGB32),
              PlotExport::image(window->document(), window->view()->size()).convertToFormat(QImage::Format_RGB32));
}

// The Picture choice: the regressors at start; the matrix, chosen, is what
// the view draws, what the pointer reads out by row and what Export Plot
// saves; the regressors come back as they were.
TEST_F(DesignWindowTest, PictureChoiceShowsTheMatrix) {
    ASSERT_TRUE(design().openEvents({write("task.txt", "2 4 1\n10 0 1\n")}));
    design().model().waitForResult();
    DesignView *view = design().panel()->view();
    auto *choice = design().panel()->findChild<QComboBox *>(QStringLiteral("designFigure"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(view->figure(), DesignPicture::Figure::Regressors);
    EXPECT_EQ(choice->currentText(), QStringLiteral("Regressors"));
    RecordingSurface regressors;
    view->drawRect(regressors);

    const int matrixIndex = choice->findData(static_cast<int>(DesignPicture::Figure::Matrix));
    ASSERT_GE(matrixIndex, 0);
    choice->setCurrentIndex(matrixIndex);
    emit choice->activated(matrixIndex);
    EXPECT_EQ(view->figure(), DesignPicture::Figure::Matrix);
    RecordingSurface drawn;
    view->drawRect(drawn);
    const ViewRect bounds{0.0f, 0.0f, static_cast<float>(view->width()), static_cast<float>(view->height())};
    RecordingSurface expected;
    const MatrixPlot::Layout layout =
        MatrixPlot::draw(expected, DesignPicture::matrixSceneOf(*design().model().result(), std::nullopt), bounds);
    EXPECT_EQ(drawn.calls(), expected.calls());
    view->mouseMoved({layout.image.x + 5.0f, (layout.rowTop(3) + layout.rowBottom(3)) / 2});
    EXPECT_EQ(view->readoutVolume(), 3u);

    // Export Plot saves the matrix, at the size the view's picture has.
    const std::optional<FocusedView::Picture> picture = design().picture({}, QSize());
    ASSERT_TRUE(picture.has_value());
    RecordingSurface saved;
    picture->drawing(saved, bounds, 1.0);
    // Without titles, the frame only fills the picture white first.
    ASSERT_GE(saved.calls().size(), 2u);
    EXPECT_EQ(std::vector<Call>(saved.calls().begin() + 2, saved.calls().end()), expected.calls());

    choice->setCurrentIndex(0);
    emit choice->activated(0);
    view->mouseExited();
    RecordingSurface back;
    view->drawRect(back);
    EXPECT_EQ(back.calls(), regressors.calls());
}

// The read-out wraps at the panel's width, between one value and the next,
// and holds the height its longest line for the design takes: moving through
// the volumes never changes the panel's height, and every value shows.
TEST_F(DesignModelTest, ReadoutWrapsAndHoldsItsHeight) {
    DesignSettings settings;
    settings.options.derivatives = true;
    model.setSettings(settings);
    model.setConditions(smallDesign());
    DesignPanel panel(model, document);
    panel.resize(360, 400);
    panel.show();
    QApplication::processEvents();
    const auto *readout = panel.findChild<QLabel *>(QStringLiteral("designReadout"));
    ASSERT_NE(readout, nullptr);
    const int held = readout->height();
    EXPECT_GT(held, 2 * readout->fontMetrics().lineSpacing());
    for (const std::size_t volume : {std::size_t{0}, std::size_t{7}, model.volumeCount() - 1}) {
        SCOPED_TRACE(volume);
        panel.view()->showReadout(volume);
        QApplication::processEvents();
        EXPECT_TRUE(readout->text().contains(QStringLiteral("task_dispersion:\u00a0")));
        EXPECT_EQ(readout->height(), held);
        EXPECT_LE(readout->heightForWidth(readout->width()), held);
    }
}

// A panel narrower than its controls' row (a small screen, a large scale)
// keeps its width: the row scrolls sideways, and takes the scroll bar's
// height only then; a wide panel shows the whole row with no scroll bar.
TEST_F(DesignModelTest, ControlsScrollInANarrowPanel) {
    model.setConditions(smallDesign());
    DesignPanel panel(model, document);
    auto *scroll = panel.findChild<QScrollArea *>(QStringLiteral("designControlsScroll"));
    ASSERT_NE(scroll, nullptr);
    const int rowWidth = scroll->widget()->minimumSizeHint().width();
    const int rowHeight = scroll->widget()->sizeHint().height();
    for (const int width : {rowWidth / 2, rowWidth + 200}) {
        SCOPED_TRACE(width);
        panel.resize(width, 400);
        panel.show();
        QApplication::processEvents();
        EXPECT_EQ(panel.width(), width);
        const bool narrow = width < rowWidth;
        EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), narrow);
        EXPECT_EQ(scroll->height(), rowHeight + (narrow ? scroll->horizontalScrollBar()->sizeHint().height() : 0));
    }
}

// The panel's fields go through the one number reader: a value the design
// cannot use is refused with a message, and the settings and the field keep
// what they had; an empty run length is the events' default.
TEST_F(DesignModelTest, PanelFieldsRefuseWhatTheDesignCannotUse) {
    model.setConditions(smallDesign());
    DesignPanel panel(model, document);
    QStringList messages;
    QObject::connect(&panel, &DesignPanel::message, [&](const QString &text) { messages << text; });
    auto *volumes = panel.findChild<QLineEdit *>(QStringLiteral("designVolumes"));
    auto *sliceTime = panel.findChild<QLineEdit *>(QStringLiteral("designSliceTime"));
    ASSERT_TRUE(volumes && sliceTime);
    auto commit = [](QLineEdit *field, const char *text) {
        field->setText(QString::fromUtf8(text));
        emit field->editingFinished();
    };

    struct Case {
        QLineEdit *field;
        const char *text;
        bool accepted;
    };
    const Case cases[] = {
        {volumes, "30", true},     {volumes, "0", false},     {volumes, "2.5", false}, {volumes, "many", false},
        {volumes, "1e7", false},   {sliceTime, "0.5", true},  {sliceTime, "1", false}, {sliceTime, "-0.1", false},
        {sliceTime, "nan", false}, {sliceTime, "0,5", false}, {volumes, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const DesignSettings before = model.settings();
        const qsizetype said = messages.size();
        commit(c.field, c.text);
        EXPECT_EQ(messages.size(), said + (c.accepted ? 0 : 1));
        if (!c.accepted) {
            EXPECT_EQ(model.settings(), before);
            EXPECT_NE(c.field->text(), QString::fromUtf8(c.text));
        }
    }
    EXPECT_EQ(model.settings().options.sliceTimeReference, 0.5);
    EXPECT_FALSE(model.settings().volumes.has_value());
    EXPECT_EQ(model.volumeCount(), model.defaultVolumes());
    expectMatchesDocument();
}

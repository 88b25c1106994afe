#include "app/hrf/DocumentPlot.h"
#include "plot/PainterSurface.h"
#include "support/PlotRig.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// 32 / 2^20 = 2^-15, exact in single precision: exactly 2^20 samples.
constexpr float kMaxSamplesTr = 32.0f / static_cast<float>(HRF::kMaxSamples);

// A view wired as the window wires it, all check boxes on unless dots are
// asked for, and an image to paint into, with as many device pixels to a
// point as the ratio says (2 for a 4K screen at 200 %).
class Plot {
public:
    Plot(int width, int height, bool lines, float tr, int ratio = 1)
        : rig_(width, height), image_(width * ratio, height * ratio, QImage::Format_ARGB32_Premultiplied),
          ratio_(ratio) {
        image_.setDevicePixelRatio(ratio);
        if (!lines) rig_.linesEnable.setState(CheckBox::kOff);
        rig_.set(&HRFView::trChanged, tr);
    }

    HRFView &view() { return rig_.view; }
    PlotRig &rig() { return rig_; }
    const QImage &image() const { return image_; }
    const ReadoutField &timeCoord() const { return rig_.timeCoord; }

    // One redraw as a paint event does it: a painter begun on the device, a
    // surface over it, the whole drawRect.
    // A widget off screen has one pixel to a point, so at other ratios the
    // picture is drawn as exports draw it, which makes the same calls.
    void redraw() {
        QPainter painter(&image_);
        const auto width = static_cast<float>(rig_.view.width()), height = static_cast<float>(rig_.view.height());
        PainterSurface surface(painter, width, height);
        if (ratio_ == 1)
            rig_.view.drawRect(surface);
        else
            DocumentPlot::draw(surface, rig_.view.document(), {0.0f, 0.0f, width, height}, ratio_);
    }

private:
    PlotRig rig_;
    QImage image_;
    int ratio_;
};

// Pixels where red clearly dominates: zero would mean the response curve was
// never drawn, and the timing would be of something else.
int reddishPixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > qGreen(p) + 64 && qRed(p) > qBlue(p) + 64) ++count;
        }
    return count;
}

bool checkDrawn(benchmark::State &state, Plot &plot, std::size_t expectedSamples) {
    if (plot.view().sampleList().size() != expectedSamples) {
        state.SkipWithError(("the view holds " + std::to_string(plot.view().sampleList().size()) +
                             " samples, not " + std::to_string(expectedSamples)).c_str());
        return false;
    }
    if (reddishPixels(plot.image()) == 0) {
        state.SkipWithError("no response curve in the image");
        return false;
    }
    return true;
}

// Sets the response delay to the other of two values each time, so that every
// redraw finds new parameters and samples the model again, as after an edit.
class DelayChange {
public:
    void apply(PlotRig &rig) {
        rig.set(&HRFView::responseDelayChanged, kDelays[turn_]);
        turn_ ^= 1;
    }

private:
    static constexpr float kDelays[] = {6.0f, 6.5f};
    std::size_t turn_ = 0;
};

void timeRedrawsAfterChange(benchmark::State &state, Plot &plot) {
    DelayChange change;
    for (auto _ : state) {
        change.apply(plot.rig());
        plot.redraw();
        benchmark::DoNotOptimize(plot.image().constBits());
        benchmark::ClobberMemory();
    }
}

void runRedrawAfterChange(benchmark::State &state, bool lines, float tr, std::size_t expectedSamples) {
    Plot plot(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), lines, tr);
    timeRedrawsAfterChange(state, plot);
    if (!checkDrawn(state, plot, expectedSamples)) return;
    state.counters["samples"] = static_cast<double>(expectedSamples);
}

// The same redraw with nothing changed: the view keeps its sample list.
void runRedrawUnchanged(benchmark::State &state, bool lines, float tr, std::size_t expectedSamples) {
    Plot plot(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), lines, tr);
    plot.redraw();
    for (auto _ : state) {
        plot.redraw();
        benchmark::DoNotOptimize(plot.image().constBits());
        benchmark::ClobberMemory();
    }
    if (!checkDrawn(state, plot, expectedSamples)) return;
    state.counters["samples"] = static_cast<double>(expectedSamples);
}

// Pointer movement over the plot after one redraw. The x position walks
// across the plot area in steps that do not divide its width, so that
// successive moves land on different samples.
void runPointerMove(benchmark::State &state, float tr, std::size_t expectedSamples) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Plot plot(width, height, true, tr);
    plot.redraw();
    if (!checkDrawn(state, plot, expectedSamples)) return;
    const float left = 50.0f;
    const float span = static_cast<float>(width) - left;
    const float y = static_cast<float>(height) / 2.0f;
    float offset = 0.0f;
    for (auto _ : state) {
        plot.view().mouseMoved({left + offset, y});
        offset += 7.3f;
        if (offset >= span) offset -= span;
    }
    if (plot.timeCoord().stringValue().isEmpty()) {
        state.SkipWithError("the time read-out stayed empty");
        return;
    }
    state.counters["samples"] = static_cast<double>(expectedSamples);
}

constexpr std::size_t kDefaultSamples = 16;
constexpr std::size_t kMaxSamples = HRF::kMaxSamples;

// Wall time throughout, as the matplotlib peer measures with perf_counter.
void BM_Redraw_Defaults_Changed(benchmark::State &state) { runRedrawAfterChange(state, true, 2.0f, kDefaultSamples); }
void BM_Redraw_Defaults_Unchanged(benchmark::State &state) { runRedrawUnchanged(state, true, 2.0f, kDefaultSamples); }
void BM_PointerMove_Defaults(benchmark::State &state) { runPointerMove(state, 2.0f, kDefaultSamples); }

void BM_Redraw_MaxSamples_Changed(benchmark::State &state) {
    runRedrawAfterChange(state, true, kMaxSamplesTr, kMaxSamples);
}
void BM_Redraw_MaxSamples_Unchanged(benchmark::State &state) {
    runRedrawUnchanged(state, true, kMaxSamplesTr, kMaxSamples);
}
void BM_PointerMove_MaxSamples(benchmark::State &state) { runPointerMove(state, kMaxSamplesTr, kMaxSamples); }
void BM_RedrawDots_MaxSamples_Changed(benchmark::State &state) {
    runRedrawAfterChange(state, false, kMaxSamplesTr, kMaxSamples);
}
void BM_RedrawDots_MaxSamples_Unchanged(benchmark::State &state) {
    runRedrawUnchanged(state, false, kMaxSamplesTr, kMaxSamples);
}

// A 4K screen, 3840 by 2160 device pixels, filled by the plot at one pixel
// to a point or at two (200 %).
Plot plot4K(int ratio) { return Plot(3840 / ratio, 2160 / ratio, true, 2.0f, ratio); }

// The continuous curves' cost at a 4K-wide view: the same redraw after a
// change with the curves off and on (at most 2 ms more is the aim).
void BM_Redraw_4K_Continuous(benchmark::State &state) {
    Plot plot = plot4K(static_cast<int>(state.range(0)));
    plot.view().setShowContinuous(state.range(1) != 0);
    timeRedrawsAfterChange(state, plot);
    if (!checkDrawn(state, plot, kDefaultSamples)) return;
}
BENCHMARK(BM_Redraw_4K_Continuous)
    ->ArgNames({"ratio", "continuous"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The same cost measured in pairs: each iteration redraws after a change with
// the curves off, then on, in one plot, and the counters give the medians of
// the two and of their differences. On a machine whose speed drifts from one
// second to the next, the difference of two separate runs is mostly that
// drift; a median of differences taken a few milliseconds apart is not.
void BM_Redraw_4K_Continuous_Extra(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    Plot plot = plot4K(static_cast<int>(state.range(0)));
    std::vector<double> off, on, extra;
    DelayChange change;
    auto redrawAfterChange = [&](bool continuous) {
        plot.view().setShowContinuous(continuous);
        change.apply(plot.rig());
        const Clock::time_point start = Clock::now();
        plot.redraw();
        benchmark::DoNotOptimize(plot.image().constBits());
        benchmark::ClobberMemory();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        off.push_back(redrawAfterChange(false));
        on.push_back(redrawAfterChange(true));
        extra.push_back(on.back() - off.back());
    }
    if (!checkDrawn(state, plot, kDefaultSamples)) return;
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["off_us"] = median(off);
    state.counters["on_us"] = median(on);
    state.counters["extra_us"] = median(extra);
}
BENCHMARK(BM_Redraw_4K_Continuous_Extra)
    ->ArgName("ratio")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// A surface that draws nothing: what a redraw costs before the painter's
// share, the model's and the layout's work alone.
class NullSurface : public Surface {
public:
    void setColor(const Color &) override {}
    void fillRect(const ViewRect &) override {}
    void strokeRect(const ViewRect &) override {}
    void strokeLine(ViewPoint from, ViewPoint to) override { benchmark::DoNotOptimize(from.y + to.y); }
    void strokeEllipse(const ViewRect &) override {}
    void setLineStyle(LineStyle) override {}
    TextSize measureText(const std::string &) override { return {10.0, 10.0}; }
    void drawText(const std::string &, ViewPoint) override {}
    double resolution() const override { return 0.25; }
};

// The continuous curves' own work at a 4K-wide view (evaluated at 3,841
// columns, fitted into the range and thinned), without the painting, off and on.
void BM_Layout_4K_Continuous(benchmark::State &state) {
    PlotRig rig(3840, 2160);
    rig.set(&HRFView::trChanged, 2.0f);
    rig.view.setShowContinuous(state.range(0) != 0);
    DelayChange change;
    NullSurface surface;
    for (auto _ : state) {
        change.apply(rig);
        rig.view.drawRect(surface);
    }
}
BENCHMARK(BM_Layout_4K_Continuous)
    ->ArgName("continuous")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The default window's plot size and a large one.
void sizes(benchmark::internal::Benchmark *b) {
    b->ArgNames({"w", "h"})->Args({450, 250})->Args({1200, 800})->UseRealTime();
}

BENCHMARK(BM_Redraw_Defaults_Changed)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_Defaults_Unchanged)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerMove_Defaults)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_MaxSamples_Changed)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw_MaxSamples_Unchanged)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointerMove_MaxSamples)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawDots_MaxSamples_Changed)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawDots_MaxSamples_Unchanged)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The slowest inputs found: axes with millions of ticks or values in the
// thousands, lists cut to the bound, tiny and 4K views. Each redraw follows a
// change, so the model is sampled again every time.
struct Extreme {
    const char *name;
    int width, height;
    bool lines;
    float tr, kernelLength, ratio;
};
constexpr Extreme kExtremes[] = {
    {"kernel_1e30", 1200, 800, true, 1.0f, 1e30f, 6.0f},
    {"kernel_2^24", 1200, 800, true, 1.0f, 16777216.0f, 6.0f},
    {"kernel_1e7", 1200, 800, true, 1.0f, 1e7f, 6.0f},
    {"ratio_1e-5", 1200, 800, true, 2.0f, 32.0f, 1e-5f},
    {"ratio_1e-8", 1200, 800, true, 2.0f, 32.0f, 1e-8f},
    {"ratio_0", 1200, 800, true, 2.0f, 32.0f, 0.0f},
    {"max_samples_4k_dots", 3840, 2160, false, kMaxSamplesTr, 32.0f, 6.0f},
    {"max_samples_10x10", 10, 10, true, kMaxSamplesTr, 32.0f, 6.0f},
    {"max_samples_ratio_1e-5", 1200, 800, true, kMaxSamplesTr, 32.0f, 1e-5f},
};

void runExtremeRedraw(benchmark::State &state, const Extreme &e) {
    Plot plot(e.width, e.height, e.lines, e.tr);
    plot.rig().set(&HRFView::kernelChanged, e.kernelLength);
    plot.rig().set(&HRFView::ratioChanged, e.ratio);
    timeRedrawsAfterChange(state, plot);
    state.counters["samples"] = static_cast<double>(plot.view().sampleList().size());
}

void runExtremePointerMove(benchmark::State &state, const Extreme &e) {
    Plot plot(e.width, e.height, e.lines, e.tr);
    plot.rig().set(&HRFView::kernelChanged, e.kernelLength);
    plot.rig().set(&HRFView::ratioChanged, e.ratio);
    plot.redraw();
    float x = 0.0f;
    for (auto _ : state) {
        plot.view().mouseMoved({x, 1.0f});
        x += 7.3f;
        if (x > static_cast<float>(e.width)) x = 0.0f;
    }
    state.counters["samples"] = static_cast<double>(plot.view().sampleList().size());
}

void registerExtremes() {
    for (const Extreme &e : kExtremes) {
        benchmark::RegisterBenchmark((std::string("BM_Extreme_Redraw/") + e.name).c_str(),
                                     [&e](benchmark::State &state) { runExtremeRedraw(state, e); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Extreme_PointerMove/") + e.name).c_str(),
                                     [&e](benchmark::State &state) { runExtremePointerMove(state, e); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

// Widgets need an application object, and a display only where none is told.
int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QApplication app(argc, argv);
    registerExtremes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

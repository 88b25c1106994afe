// Curves from files beside the model: File ▸ Overlay Curve… pins a file's
// curve with its shape measured, refuses what cannot be read, and a pinned
// curve's Fit button opens the fit's result, whose Apply is one undo step.

#include "model/ContinuousHrf.h"
#include "support/FileFixtures.h"
#include "io/CurveFile.h"
#include "fit/CurveFit.h"
#include "app/fit/FitDialog.h"
#include "widgets/FloatField.h"
#include "support/FloatBits.h"
#include "support/MessageBoxCatcher.h"
#include "app/hrf/HRFView.h"
#include "app/window/MainWindow.h"
#include "app/fit/CurveActions.h"
#include "support/ModelFixtures.h"
#include "model/Parameter.h"
#include "model/ShapeMetrics.h"
#include "app/shape/ShapePanel.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QDockWidget>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>
#include <functional>
#include <memory>
#include <numbers>

namespace {

using P = Parameter;

// A curve every 0.1 s over 0 to 32 s, as "time,value" lines under a header.
QByteArray csvOf(const std::function<double(double)> &curve, double scale = 1.0) {
    constexpr int kPoints = 321;
    constexpr double kStep = 0.1;
    QByteArray text = "time,value\n";
    for (int i = 0; i < kPoints; ++i) {
        const double time = i * kStep;
        text += QByteArray::number(time, 'g', 17) + ',' + QByteArray::number(scale * curve(time), 'g', 17) + '\n';
    }
    return text;
}

class OverlayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<MainWindow>();
        window->show();
        panel = window->findChild<ShapePanel *>();
        ASSERT_NE(panel, nullptr);
    }
    QString write(const char *name, const QByteArray &bytes) const {
        const QString path = folder.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    // Runs action and returns the text of the message box it opened (closing
    // it), or an empty text when it opened none.
    static QString messageOf(const std::function<void()> &action) {
        auto text = std::make_shared<QString>();
        QTimer::singleShot(0, [text] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                *text = box->text();
                box->close();
            }
        });
        action();
        // A box that never opened leaves the timer pending: spent here, it
        // cannot answer a later one.
        QCoreApplication::processEvents();
        return *text;
    }
    const HRF &model() const { return window->view()->model(); }
    void change(Parameter parameter, float value) {
        HRF values = model();
        values.set(parameter, value);
        window->applyParameters(values, QStringLiteral("test"));
    }
    QDockWidget *dock() const { return window->findChild<QDockWidget *>(QStringLiteral("shapeDock")); }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    ShapePanel *panel = nullptr;
};

} // namespace

// The model's own curve read back from a file: one pin named after the file,
// the panel shown with the curve's shape beside the model's, and the
// parameters and their history untouched.
TEST_F(OverlayTest, AModelCurveIsPinnedWithItsShape) {
    change(P::Tr, 1.5f);
    const HRF before = model();
    const int steps = window->undoHistory()->count();
    ASSERT_FALSE(dock()->isVisible());
    const ContinuousHrf curve{HRF()};
    const QString path = write("default hrf.csv", csvOf([&](double t) { return curve.hrf(t); }));

    ASSERT_TRUE(window->curves().overlayCurveFrom(path, {}));

    ASSERT_EQ(window->view()->document().pins().size(), 1u);
    EXPECT_FALSE(window->view()->document().pins()[0].model.has_value());
    EXPECT_EQ(panel->pinLabels(), QStringList{QStringLiteral("default hrf.csv")});
    EXPECT_TRUE(dock()->isVisible());
    // Every 0.1 s the sampled peak lies within 0.1·h² = 0.001 s of the
    // continuous one; the panel rounds to 0.0001 s.
    const ShapeMetrics exact = computeShapeMetrics(HRF());
    const QString peak = panel->pinMetricText(0, QStringLiteral("pinPeak"));
    bool isNumber = false;
    const double peakTime = peak.section(QLatin1Char(' '), 0, 0).toDouble(&isNumber);
    ASSERT_TRUE(isNumber) << peak.toStdString();
    EXPECT_NEAR(peakTime, exact.peak->time, 1e-3 + 5e-5);
    for (const char *row : {"pinFwhm", "pinUndershoot", "pinZeroCrossing", "pinArea"})
        EXPECT_TRUE(panel->pinMetricText(0, QLatin1String(row)).front().isDigit())
            << row << ": " << panel->pinMetricText(0, QLatin1String(row)).toStdString();
    // The model's own metrics are still there, unchanged.
    EXPECT_EQ(panel->metricText(QStringLiteral("peak")), QStringLiteral("4.9985 s (0.175441)"));
    EXPECT_TRUE(sameParameters(model(), before));
    EXPECT_EQ(window->undoHistory()->count(), steps);
}

// A curve of huge or tiny values keeps the panel's texts short and its
// digits: six significant digits with an exponent, not hundreds of digits
// that widen the window, nor a tiny peak shown as 0.000000.
TEST_F(OverlayTest, HugeAndTinyValuesAreShownWithAnExponent) {
    const ContinuousHrf curve{HRF()};
    struct Case {
        const char *file;
        double scale;
        const char *exponent;           // of the peak's value
        const char *undershootExponent; // of the undershoot's value
    };
    const Case cases[] = {
        {"huge.csv", 1e300, "e+299)", "e+298)"},
        {"tiny.csv", 1e-9, "e-10)", "e-11)"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(window->curves().overlayCurveFrom(
            write(c.file, csvOf([&](double t) { return curve.hrf(t); }, c.scale)), {}));
        const QString peak = panel->pinMetricText(i, QStringLiteral("pinPeak"));
        const QString undershoot = panel->pinMetricText(i, QStringLiteral("pinUndershoot"));
        EXPECT_TRUE(peak.contains(QStringLiteral(" s (1.75441")) && peak.endsWith(QLatin1String(c.exponent)))
            << peak.toStdString();
        EXPECT_TRUE(undershoot.contains(QStringLiteral(" s (\u22121.5")) &&
                    undershoot.endsWith(QLatin1String(c.undershootExponent)))
            << undershoot.toStdString();
        EXPECT_TRUE(panel->pinMetricText(i, QStringLiteral("pinArea")).contains(QLatin1Char('e')));
    }
    EXPECT_EQ(panel->metricText(QStringLiteral("peak")), QStringLiteral("4.9985 s (0.175441)"));
}

// A file the reader refuses, or a fifth pin, gets a message naming the
// problem and changes nothing.
TEST_F(OverlayTest, WhatCannotBePinnedIsRefusedWithAMessage) {
    change(P::ResponseDelay, 5.5f);
    const HRF before = model();
    const int steps = window->undoHistory()->count();
    const struct {
        const char *name;
        QByteArray bytes;
    } bad[] = {
        {"words.csv", "time,value\n0,0\n1,0.5\n2,lots\n3,0.2\n4,0\n"},
        {"ragged.csv", "time,value\n0,0\n1,0.5,7\n2,1\n3,0.2\n4,0\n"},
        {"backwards.csv", "time,value\n0,0\n2,0.5\n1,1\n3,0.2\n4,0\n"},
        {"three.csv", "time,value\n0,0\n1,1\n2,0\n"},
    };
    for (const auto &file : bad) {
        const QString path = write(file.name, file.bytes);
        bool pinned = true;
        const QString message = messageOf([&] { pinned = window->curves().overlayCurveFrom(path, {}); });
        EXPECT_FALSE(pinned) << file.name;
        EXPECT_TRUE(message.contains(QLatin1String(file.name))) << file.name << ": " << message.toStdString();
    }
    const QString message = messageOf([&] { window->curves().overlayCurveFrom(folder.filePath("none.csv"), {}); });
    EXPECT_TRUE(message.contains(QLatin1String("none.csv"))) << message.toStdString();
    EXPECT_TRUE(window->view()->document().pins().empty());
    EXPECT_FALSE(dock()->isVisible());

    // Room for four pins: the fifth is refused.
    const ContinuousHrf curve{HRF()};
    const QString good = write("good.csv", csvOf([&](double t) { return curve.hrf(t); }));
    for (std::size_t i = 0; i < HrfDocument::kMaxPins; ++i) {
        const QString copy = folder.filePath(QStringLiteral("good%1.csv").arg(i));
        ASSERT_TRUE(QFile::copy(good, copy));
        ASSERT_TRUE(window->curves().overlayCurveFrom(copy, {}));
    }
    const QString full = messageOf([&] { EXPECT_FALSE(window->curves().overlayCurveFrom(good, {})); });
    EXPECT_TRUE(full.contains(QString::number(HrfDocument::kMaxPins))) << full.toStdString();
    EXPECT_EQ(window->view()->document().pins().size(), HrfDocument::kMaxPins);

    EXPECT_TRUE(sameParameters(model(), before));
    EXPECT_EQ(window->undoHistory()->count(), steps);
}

// A curve drawn by other parameters, scaled to a peak of 1: the fit finds
// them, Apply sets the six that shape the curve as one undo step and keeps the
// repetition time and the kernel length, and Undo restores every bit.
TEST_F(OverlayTest, FitAndApplySetTheCurvesParametersInOneUndoStep) {
    change(P::Tr, 0.8f);
    change(P::KernelLength, 40.0f);
    const HRF before = model();
    const int steps = window->undoHistory()->count();
    const HRF source = otherShapeModel();
    const ContinuousHrf curve(source);
    const double peak = computeShapeMetrics(source).peak->value;
    ASSERT_TRUE(window->curves().overlayCurveFrom(write("other.csv", csvOf([&](double t) { return curve.hrf(t); }, 1 / peak)),
                                         {}));

    auto *fit = panel->findChild<QPushButton *>(QStringLiteral("fitButton"));
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->accessibleName(), QStringLiteral("Fit other.csv")) << "each pin's button says which curve";
    QTest::mouseClick(fit, Qt::LeftButton);
    auto *dialog = window->findChild<FitDialog *>(QStringLiteral("fitDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->offersApply()) << dialog->summaryText().toStdString();
    // Written as the field writes it, with the unit.
    const QString delay = dialog->valueText(QStringLiteral("response-delay"));
    ASSERT_TRUE(delay.endsWith(QLatin1String(" s"))) << delay.toStdString();
    const std::optional<float> shown = FloatField::parseFloat(delay.chopped(2));
    ASSERT_TRUE(shown.has_value()) << delay.toStdString();
    EXPECT_NEAR(*shown, source.responseDelay(), 1e-3);
    EXPECT_TRUE(dialog->valueText(QStringLiteral("rmse")).startsWith(QLatin1String("< 0.001 %")))
        << dialog->valueText(QStringLiteral("rmse")).toStdString();
    bool isNumber = false;
    EXPECT_NEAR(dialog->valueText(QStringLiteral("scale")).toDouble(&isNumber), 1 / peak, 1e-3 / peak);
    EXPECT_TRUE(isNumber);
    // SPM's vector in the fewest digits that read back to the fitted floats, on one line.
    const QString spm = dialog->valueText(QStringLiteral("spm"));
    EXPECT_TRUE(spm.startsWith(QLatin1Char('[')));
    for (const QString &item : spm.mid(1, spm.size() - 2).split(QLatin1Char(' ')))
        EXPECT_LE(item.size(), 10) << spm.toStdString();
    // Each parameter's standard error beside it; Apply is the default button.
    EXPECT_TRUE(dialog->valueText(QStringLiteral("response-delay-error")).startsWith(QStringLiteral("± ")))
        << dialog->valueText(QStringLiteral("response-delay-error")).toStdString();
    auto *apply = dialog->findChild<QPushButton *>(QStringLiteral("applyFitButton"));
    EXPECT_TRUE(apply->isDefault());

    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    for (const ParameterInfo &row : kParameters) {
        const bool kept = row.id == P::Tr || row.id == P::KernelLength;
        EXPECT_NEAR(model().get(row.id), (kept ? before : source).get(row.id), 1e-3) << row.key;
    }
    EXPECT_EQ(model().tr(), 0.8f);
    EXPECT_EQ(model().kernelLength(), 40.0f);
    EXPECT_EQ(window->undoHistory()->count(), steps + 1);
    EXPECT_EQ(window->undoHistory()->undoText(), QStringLiteral("Apply Fit"));
    window->undoHistory()->undo();
    EXPECT_TRUE(sameParameters(model(), before));
}

// A curve no HRF matches: the dialog says so, shows the closest numbers as
// not a match, and offers nothing to apply.
TEST_F(OverlayTest, AFailedFitOffersNoApply) {
    const HRF before = model();
    constexpr double kPeriod = 8.0;
    ASSERT_TRUE(window->curves().overlayCurveFrom(
        write("wave.csv", csvOf([](double t) { return std::sin(2 * std::numbers::pi * t / kPeriod); })), {}));

    FitDialog *dialog = window->curves().fitPin(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->offersApply());
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("applyFitButton")), nullptr);
    EXPECT_TRUE(dialog->summaryText().contains(QLatin1String("does not match wave.csv")))
        << dialog->summaryText().toStdString();
    EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("notAMatch")), nullptr);
    QLabel *scale = dialog->findChild<QLabel *>(QStringLiteral("scale"));
    ASSERT_NE(scale, nullptr);
    EXPECT_FALSE(scale->isEnabled()) << "the closest numbers are greyed";
    dialog->reject();
    EXPECT_TRUE(sameParameters(model(), before));
    // A pin from the model has no curve to fit.
    window->curves().pinCurrent();
    EXPECT_EQ(window->curves().fitPin(1), nullptr);
}

// What the menu asks before reading: the column where several could be the
// curve, the interval (the repetition time offered) where the file has no
// times; cancelling either reads nothing.
TEST_F(OverlayTest, TheMenuAsksForTheColumnAndTheIntervalOnlyWhenNeeded) {
    const QString table = write("two.csv", "time,spm,fsl\n0,0,0\n1,1,2\n2,0.5,1\n3,0,0\n");
    const QString named = write("named.csv", "time,spm,hrf\n0,0,0\n1,1,2\n2,0.5,1\n3,0,0\n");
    const QString values = write("values.1D", "0\n1\n0.5\n0\n");
    change(P::Tr, 0.72f);
    // Answers the input dialog that the next ask opens and records what it
    // offered.
    struct Offer {
        QStringList items;
        QString value;
        bool asked = false;
    };
    auto answerNext = [](std::function<void(QInputDialog &)> answer) {
        auto offer = std::make_shared<Offer>();
        QTimer::singleShot(0, [offer, answer] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog) return;
            offer->asked = true;
            offer->items = dialog->comboBoxItems();
            offer->value = dialog->textValue();
            answer(*dialog);
        });
        return offer;
    };
    // As messageOf: a timer left pending by an ask without a dialog is spent.
    auto ask = [&](const QString &path) {
        std::optional<CurveReadOptions> result = window->curves().askCurveReadOptions(path);
        QCoreApplication::processEvents();
        return result;
    };
    const auto accept = [](QInputDialog &dialog) { dialog.accept(); };
    const auto reject = [](QInputDialog &dialog) { dialog.reject(); };

    auto offer = answerNext([](QInputDialog &dialog) {
        dialog.setTextValue(QStringLiteral("fsl"));
        dialog.accept();
    });
    std::optional<CurveReadOptions> options = ask(table);
    EXPECT_EQ(offer->items, (QStringList{QStringLiteral("spm"), QStringLiteral("fsl")}));
    ASSERT_TRUE(options && options->column);
    EXPECT_EQ(*options->column, "fsl");
    EXPECT_FALSE(options->interval);

    offer = answerNext(accept);
    options = ask(named);
    EXPECT_FALSE(offer->asked) << "a column named hrf is the curve";
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->column);

    offer = answerNext(accept);
    options = ask(values);
    EXPECT_TRUE(offer->asked);
    EXPECT_EQ(offer->value, QStringLiteral("0.72"));
    ASSERT_TRUE(options && options->interval);
    EXPECT_EQ(*options->interval, 0.72) << "read as the decimal typed, in double precision";

    // Typed as anywhere else, the minus sign U+2212 included.
    offer = answerNext([](QInputDialog &dialog) {
        dialog.setTextValue(QStringLiteral("2.5e\u22121"));
        dialog.accept();
    });
    options = ask(values);
    ASSERT_TRUE(options && options->interval);
    EXPECT_EQ(*options->interval, 0.25);

    for (const QString &path : {table, values}) {
        offer = answerNext(reject);
        EXPECT_FALSE(ask(path)) << path.toStdString();
        EXPECT_TRUE(offer->asked);
    }
    EXPECT_TRUE(window->view()->document().pins().empty());
}

namespace {

// A curve as another package computes and writes it: every number in double
// precision, with 17 significant digits.
struct WrittenCurve {
    const char *name;
    std::vector<double> times;
    std::vector<double> values;
    bool table = true;     // "time,hrf" lines; otherwise one value a line
    double interval = 0.0; // for one value a line
};

QByteArray textOf(const WrittenCurve &curve) {
    QByteArray text = curve.table ? "time,hrf\n" : "# one value a line\n";
    for (std::size_t i = 0; i < curve.values.size(); ++i) {
        if (curve.table) text += QByteArray::number(curve.times[i], 'g', 17) + ',';
        text += QByteArray::number(curve.values[i], 'g', 17) + '\n';
    }
    return text;
}

// scipy's way: gamma.pdf in double precision, onset 0.3 s, every 0.05 s
// (times such as 0.30000000000000004, so values near 1e-86 just after the
// onset), the undershoot a sixth of the response.
double gammaDensity(double x, double shape, double rate) {
    return x > 0.0 ? std::exp(shape * std::log(rate) + (shape - 1.0) * std::log(x) - rate * x - std::lgamma(shape))
                   : 0.0;
}

WrittenCurve canonicalEvery(const char *name, double step, double end, double onset, const HRF &model) {
    WrittenCurve curve{name, {}, {}};
    for (int k = 0; k * step <= end + 1e-9; ++k) {
        const double t = k * step;
        const double x = t - onset;
        curve.times.push_back(t);
        curve.values.push_back(gammaDensity(x, double(model.responseDelay()) / model.responseDispersion(),
                                            model.responseDispersion()) -
                               gammaDensity(x, double(model.undershootDelay()) / model.undershootDispersion(),
                                            model.undershootDispersion()) /
                                   model.responseUndershootRatio());
    }
    return curve;
}

} // namespace

// Curves from packages that compute in double precision are read as written:
// tails far below single precision's range, the 17th digit, values of
// 1e-300, times such as 0.1·k in full. Each is pinned with the file's own
// numbers (the plot draws them rounded) and fitted.
TEST_F(OverlayTest, CurvesAreReadInDoublePrecisionPinnedAndFitted) {
    WrittenCurve scipy = canonicalEvery("scipy.csv", 0.05, 32.0, 0.3, HRF());
    WrittenCurve longTail = canonicalEvery("long.csv", 1.0, 320.0, 0.0, HRF());
    WrittenCurve tiny = canonicalEvery("tiny.csv", 0.5, 32.0, 0.0, HRF());
    tiny.values.front() = 1e-300; // where the curve is 0: as good as 0 to the fit
    WrittenCurve lines = canonicalEvery("tenths.1D", 0.1, 32.0, 0.0, HRF());
    lines.table = false;
    lines.interval = 0.1;
    for (std::size_t k = 0; k < lines.times.size(); ++k) lines.times[k] = 0.1 * static_cast<double>(k);

    const auto belowSingle = [](const WrittenCurve &c) {
        return std::count_if(c.values.begin(), c.values.end(), [](double v) {
            return v != 0.0 && std::abs(v) < std::numeric_limits<float>::denorm_min();
        });
    };
    EXPECT_GT(belowSingle(scipy), 0) << "values such as 5.9e-86 after the onset";
    EXPECT_GT(belowSingle(longTail), 100) << "the tail below single precision";

    for (const WrittenCurve *c : {&scipy, &longTail, &tiny, &lines}) {
        SCOPED_TRACE(c->name);
        window->document().clearPins();
        const QString path = write(c->name, textOf(*c));
        CurveReadOptions options;
        if (!c->table) options.interval = c->interval;
        ASSERT_TRUE(window->curves().overlayCurveFrom(path, options));
        const Pin &pin = window->view()->document().pins().front();
        ASSERT_TRUE(pin.file.has_value());
        EXPECT_EQ(pin.file->times, c->times);
        EXPECT_EQ(pin.file->values, c->values) << "the file's own numbers, bit for bit";
        EXPECT_EQ(pin.values, toSinglePrecision(c->values));

        const FitResult fit = fitCurve(pin.file->times, pin.file->values);
        ASSERT_TRUE(fit.succeeded()) << fit.error;
        EXPECT_NEAR(fit.values[parameterIndex(P::ResponseDelay)], 6.0, 1e-4);
        EXPECT_NEAR(fit.values[parameterIndex(P::UndershootDelay)], 16.0, 1e-3);
        EXPECT_NEAR(fit.values[parameterIndex(P::Onset)], c == &scipy ? 0.3 : 0.0, 1e-4);
    }
}

// The model's own continuous curve, written with 17 digits: the fit finds
// the single-precision parameters it was drawn from, exactly.
TEST_F(OverlayTest, AnExactCurveFitsBackToItsSinglePrecisionParameters) {
    HRF truth;
    truth.set(P::Onset, 0.3f);
    truth.set(P::ResponseDelay, 5.5f);
    truth.set(P::UndershootDelay, 14.7f);
    truth.set(P::UndershootDispersion, 1.1f);
    const ContinuousHrf curve{truth};
    WrittenCurve exact{"exact.csv", {}, {}};
    for (int k = 0; k <= 320; ++k) {
        exact.times.push_back(0.1 * k);
        exact.values.push_back(curve.hrf(0.1 * k));
    }
    const QString path = write(exact.name, textOf(exact));
    const Outcome<Curve> read = readCurve(path);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    const FitResult fit = fitCurve(read.value().times, read.value().values);
    ASSERT_TRUE(fit.succeeded()) << fit.error;
    for (const P parameter : {P::Onset, P::ResponseDelay, P::ResponseDispersion, P::UndershootDelay,
                              P::UndershootDispersion, P::Ratio})
        EXPECT_EQ(fit.model.get(parameter), truth.get(parameter)) << parameterInfo(parameter).key;
}

// Every way to pin says so when no pin is left, and a curve pinned already
// is not pinned again.
TEST_F(OverlayTest, FullOrIdenticalPinsAreRefusedWithAWord) {
    QStatusBar *status = window->statusBar();
    window->curves().pinCurrent();
    window->curves().pinCurrent();
    EXPECT_EQ(window->view()->document().pins().size(), 1u);
    EXPECT_TRUE(status->currentMessage().contains(QStringLiteral("pinned already")))
        << status->currentMessage().toStdString();
    for (const float tr : {1.0f, 0.5f, 0.25f}) {
        change(P::Tr, tr);
        window->curves().pinCurrent();
    }
    ASSERT_EQ(window->view()->document().pins().size(), HrfDocument::kMaxPins);

    change(P::Tr, 3.0f);
    status->clearMessage();
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("pinButton")), Qt::LeftButton);
    EXPECT_TRUE(status->currentMessage().startsWith(QStringLiteral("At most 4"))) << "the panel's Pin button";
    MessageBoxCatcher catcher;
    window->findChild<QAction *>(QStringLiteral("overlayCurveAction"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(catcher.texts().size(), 1) << "a fifth Overlay Curve";
    EXPECT_TRUE(catcher.texts().first().startsWith(QStringLiteral("At most 4")));
    EXPECT_EQ(window->view()->document().pins().size(), HrfDocument::kMaxPins);
}

// A pin from a table names the column chosen; the same column again is
// refused, another column is a pin of its own. Each Fit button names its pin.
TEST_F(OverlayTest, OverlaysNameTheirColumnAndAreNotPinnedTwice) {
    const QString table = write("two.csv", "time,spm,fsl\n0,0,0\n1,1,2\n2,0.5,1\n3,0,0\n");
    CurveReadOptions fsl;
    fsl.column = "fsl";
    ASSERT_TRUE(window->curves().overlayCurveFrom(table, fsl));
    EXPECT_EQ(window->view()->document().pins().back().label, "two.csv (fsl)");
    bool pinned = true;
    const QString again = messageOf([&] { pinned = window->curves().overlayCurveFrom(table, fsl); });
    EXPECT_FALSE(pinned);
    EXPECT_TRUE(again.contains(QStringLiteral("two.csv (fsl) is pinned already"))) << again.toStdString();
    CurveReadOptions spm;
    spm.column = "spm";
    ASSERT_TRUE(window->curves().overlayCurveFrom(table, spm));
    EXPECT_EQ(window->view()->document().pins().size(), 2u);

    QStringList names;
    for (const QPushButton *fit : panel->findChildren<QPushButton *>(QStringLiteral("fitButton")))
        names << fit->accessibleName();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Fit two.csv (fsl)"), QStringLiteral("Fit two.csv (spm)")}));
}

// The seconds between values cannot be 0: the question says why and asks
// again.
TEST_F(OverlayTest, TheIntervalQuestionRefusesZeroWithAReason) {
    const QString values = write("values.1D", "0\n1\n0.5\n0\n");
    QStringList messages;
    int asked = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages << box->text();
            box->close();
        } else if (auto *dialog = qobject_cast<QInputDialog *>(modal)) {
            dialog->setTextValue(++asked == 1 ? QStringLiteral("0") : QStringLiteral("0.5"));
            dialog->accept();
        }
    });
    poll.start();
    const std::optional<CurveReadOptions> options = window->curves().askCurveReadOptions(values);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("above 0"))) << messages.first().toStdString();
    ASSERT_TRUE(options && options->interval);
    EXPECT_DOUBLE_EQ(*options->interval, 0.5);
}

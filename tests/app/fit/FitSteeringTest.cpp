// Steering a fit from the window: the fit dialog's holds reach the fit (a
// held parameter keeps the window's value to the bit), a refit shows its
// result in the same dialog, the fitted curve is drawn over the pin in the
// curve's own units, and Export Fitted Curve… writes it at the file's times.

#include "app/fit/CurveActions.h"
#include "app/hrf/DocumentPlot.h"
#include "app/fit/FitActions.h"
#include "app/fit/FitDialog.h"
#include "app/fit/FitHolds.h"
#include "app/hrf/HRFView.h"
#include "app/window/MainWindow.h"
#include "io/CurveFile.h"
#include "model/ContinuousHrf.h"
#include "model/NumberText.h"
#include "model/ShapeMetrics.h"
#include "plot/HrfPlot.h"
#include "support/FileFixtures.h"
#include "support/MessageBoxCatcher.h"
#include "support/RecordingSurface.h"
#include "widgets/FloatField.h"
#include "support/ModelFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using P = Parameter;

class FitSteeringTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<MainWindow>();
        window->show();
        // A curve drawn by other parameters, every 0.1 s over 32 s, scaled to
        // a peak of 1 as other packages write it: 17 digits a number.
        source = otherShapeModel();
        const ContinuousHrf curve(source);
        const double peak = computeShapeMetrics(source).peak->value;
        QByteArray text = "time,value\n";
        for (int i = 0; i <= kLastPoint; ++i) {
            const double time = 0.1 * i;
            text += QByteArray::number(time, 'g', 17) + ',' + QByteArray::number(curve.hrf(time) / peak, 'g', 17) + '\n';
        }
        const QString path = folder.filePath(QStringLiteral("other.csv"));
        ASSERT_TRUE(writeFile(path, text));
        ASSERT_TRUE(window->curves().overlayCurveFrom(path, {}));
    }
    const Pin &pin() const { return window->document().pins().front(); }
    void change(Parameter parameter, float value) {
        HRF values = window->view()->model();
        values.set(parameter, value);
        window->applyParameters(values, QStringLiteral("test"));
    }
    static void hold(FitDialog &dialog, const char *key, bool held = true) {
        auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("hold-") + QLatin1String(key));
        ASSERT_NE(box, nullptr) << key;
        box->setChecked(held);
    }
    static void refit(FitDialog &dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("refitButton")), Qt::LeftButton);
    }

    static constexpr int kLastPoint = 320;
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    HRF source;
};

} // namespace

// Held at the window's values, exactly; the others fit around them; the
// dialog shows the new result with "held" in place of an error, one degree of
// freedom more per hold; Apply applies what is shown.
TEST_F(FitSteeringTest, HeldParametersKeepTheWindowsValuesExactly) {
    change(P::UndershootDispersion, 1.3f);
    change(P::Tr, 0.7f);
    FitDialog *dialog = window->curves().fitPin(0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->offersApply()) << dialog->summaryText().toStdString();
    EXPECT_NEAR(dialog->result().model.onset(), 0.5f, 1e-3) << "unheld, the onset is the curve's";
    EXPECT_EQ(dialog->valueText(QStringLiteral("degrees-of-freedom")), QString::number(kLastPoint + 1 - 7));
    EXPECT_EQ(dialog->findChild<QCheckBox *>(QStringLiteral("hold-onset"))->text(), QStringLiteral("Onset at 0 s"));

    hold(*dialog, "onset");
    hold(*dialog, "undershoot-dispersion");
    refit(*dialog);
    const FitResult &held = dialog->result();
    ASSERT_TRUE(held.succeeded()) << held.error;
    EXPECT_EQ(held.model.onset(), 0.0f);
    EXPECT_EQ(held.model.undershootDispersion(), 1.3f);
    EXPECT_EQ(dialog->valueText(QStringLiteral("onset")), QStringLiteral("0 s"));
    EXPECT_EQ(dialog->valueText(QStringLiteral("onset-error")), QStringLiteral("held"));
    EXPECT_EQ(dialog->valueText(QStringLiteral("undershoot-dispersion-error")), QStringLiteral("held"));
    EXPECT_EQ(dialog->valueText(QStringLiteral("degrees-of-freedom")), QString::number(kLastPoint + 1 - 5));
    // An error written as the field writes a number: it reads back to the float of the fit's error.
    const QString error = dialog->valueText(QStringLiteral("response-delay-error"));
    ASSERT_TRUE(error.startsWith(QStringLiteral("± ")) && error.endsWith(QStringLiteral(" s"))) << error.toStdString();
    EXPECT_EQ(FloatField::parseFloat(error.mid(2).chopped(2)),
              static_cast<float>(held.errors[parameterIndex(P::ResponseDelay)]));
    // The scale as every double is written.
    EXPECT_EQ(readDouble(dialog->valueText(QStringLiteral("scale")).toStdString()).value, held.scale);
    // The curve drawn over the pin is this fit's.
    ASSERT_TRUE(pin().file->fit.has_value());
    EXPECT_EQ(pin().file->fit->parameters, held.values);
    EXPECT_EQ(pin().file->fit->scale, held.scale);

    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("applyFitButton")), Qt::LeftButton);
    EXPECT_EQ(window->view()->model().onset(), 0.0f);
    EXPECT_EQ(window->view()->model().responseDelay(), held.model.responseDelay());
    EXPECT_EQ(window->view()->model().tr(), 0.7f);
}

// A hold the fit cannot use is refused in the dialog: no Apply, no export, no
// fitted curve drawn. Letting it go brings them back.
TEST_F(FitSteeringTest, ARefusedHoldTakesApplyAndTheDrawnFitAway) {
    change(P::Ratio, 0.2f);
    FitDialog *dialog = window->curves().fitPin(0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pin().file->fit.has_value());
    hold(*dialog, "ratio");
    refit(*dialog);
    EXPECT_FALSE(dialog->offersApply());
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("applyFitButton")), nullptr);
    EXPECT_TRUE(dialog->summaryText().contains(QStringLiteral("a held ratio must lie from 0.5 to 1000")))
        << dialog->summaryText().toStdString();
    EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("exportFitButton"))->isEnabled());
    EXPECT_FALSE(pin().file->fit.has_value());

    hold(*dialog, "ratio", false);
    refit(*dialog);
    EXPECT_TRUE(dialog->offersApply());
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("applyFitButton"))->isDefault());
    EXPECT_TRUE(pin().file->fit.has_value());
    EXPECT_EQ(dialog->valueText(QStringLiteral("ratio-error")).left(2), QStringLiteral("± "));
}

// A fit the curve does not determine (the canonical curve 5 s late, fitted
// with the onset held at 0 and both dispersions at 1: two gammas cancelling
// each other) is no match: the dialog says why under its own heading, shows
// the numbers greyed, offers no Apply, and no fitted curve is drawn.
TEST_F(FitSteeringTest, AnUndeterminedFitOffersNoApply) {
    const HRF late = modelWith({{P::Onset, 5}});
    const ContinuousHrf curve(late);
    QByteArray text = "time,hrf\n";
    for (int i = 0; i <= kLastPoint; ++i)
        text += QByteArray::number(0.1 * i, 'g', 17) + ',' + QByteArray::number(curve.hrf(0.1 * i), 'g', 17) + '\n';
    const QString path = folder.filePath(QStringLiteral("late.csv"));
    ASSERT_TRUE(writeFile(path, text));
    ASSERT_TRUE(window->curves().overlayCurveFrom(path, {}));
    FitDialog *dialog = window->curves().fitPin(1);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->offersApply()) << "unheld, the onset is found";
    hold(*dialog, "onset");
    hold(*dialog, "response-dispersion");
    hold(*dialog, "undershoot-dispersion");
    refit(*dialog);
    ASSERT_TRUE(dialog->result().undetermined) << dialog->result().error;
    EXPECT_FALSE(dialog->offersApply());
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("applyFitButton")), nullptr);
    EXPECT_TRUE(dialog->summaryText().startsWith(QStringLiteral("The model does not match late.csv.")) &&
                dialog->summaryText().contains(QStringLiteral("the curve does not determine its parameters")))
        << dialog->summaryText().toStdString();
    const auto *heading = dialog->findChild<QLabel *>(QStringLiteral("notAMatch"));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->isVisible());
    EXPECT_TRUE(heading->text().contains(QStringLiteral("does not determine"))) << heading->text().toStdString();
    EXPECT_FALSE(dialog->findChild<QLabel *>(QStringLiteral("ratio"))->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("exportFitButton"))->isEnabled());
    EXPECT_FALSE(window->document().pins()[1].file->fit.has_value());
}

// After a fit the pin draws the fitted HRF times the fit's scale, solid in
// the pin's colour, and the file's points as dots over it: in the file's units
// (a peak of 1, where the model peaks at 0.17), worked out in double precision.
TEST_F(FitSteeringTest, TheFittedCurveIsDrawnOverThePinInItsUnits) {
    const auto draw = [&](RecordingSurface &surface) {
        return DocumentPlot::draw(surface, window->document(), {0, 0, 450, 250}, 1.0);
    };
    RecordingSurface before;
    draw(before);
    FitDialog *dialog = window->curves().fitPin(0);
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    ASSERT_TRUE(pin().file->fit.has_value());
    const ScaledHrf fit = *pin().file->fit;
    RecordingSurface after;
    const PlotGeometry geometry = draw(after);

    // The pin's calls: its dash pattern, then the fitted curve, solid.
    using Op = RecordingSurface::Op;
    const std::vector<RecordingSurface::Call> &calls = after.calls();
    const auto pinStart = std::find_if(calls.begin(), calls.end(), [](const RecordingSurface::Call &c) {
        return c.op == Op::SetLineStyle && c.style == HrfPlot::pinStyle(0);
    });
    ASSERT_NE(pinStart, calls.end());
    ASSERT_GT(calls.end() - pinStart, 3);
    EXPECT_EQ(pinStart[1].op, Op::SetColor);
    EXPECT_EQ(pinStart[1].color, Colors::pin);
    EXPECT_EQ(pinStart[2].op, Op::SetLineStyle);
    EXPECT_EQ(pinStart[2].style, LineStyle::Solid);
    int lines = 0;
    double highest = 0.0;
    for (auto call = pinStart + 3; call != calls.end() && call->op == Op::StrokeLine; ++call, ++lines) {
        for (const ViewPoint point : {call->from, call->to}) {
            const double time = (point.x - PlotGeometry::kLeftOffset) / geometry.scaleX;
            EXPECT_NEAR(point.y, geometry.yForValue(static_cast<float>(fit.at(time))), 0.02) << "at " << time << " s";
            highest = std::max(highest, fit.at(time));
        }
    }
    EXPECT_GT(lines, 20);
    EXPECT_NEAR(highest, 1.0, 1e-3) << "the file's peak, not the model's";
    EXPECT_GE(geometry.maxY, 0.999f);
    // Then the file's points, each a dot centred on it.
    auto dot = pinStart + 3 + lines;
    for (std::size_t i = 0; i < pin().times.size(); ++i, ++dot) {
        ASSERT_NE(dot, calls.end());
        ASSERT_EQ(dot->op, Op::FillRect) << "point " << i;
        EXPECT_EQ(dot->rect.x + dot->rect.width / 2, geometry.xForTime(pin().times[i]));
        EXPECT_EQ(dot->rect.y + dot->rect.height / 2, geometry.yForValue(pin().values[i]));
    }
    // Taken away, the picture is the one before the fit, call for call.
    window->document().setPinFit(0, std::nullopt);
    RecordingSurface cleared;
    draw(cleared);
    EXPECT_TRUE(cleared.calls() == before.calls());
}

// Export Fitted Curve… writes "time,value" at the file's own times, which
// read back to the very doubles of the fitted curve; a name typed without
// an extension gets ".csv". Without a fit there is nothing to write.
TEST_F(FitSteeringTest, TheFittedCurveIsExportedAtTheFilesTimes) {
    const QString bare = folder.filePath(QStringLiteral("nofit.csv"));
    {
        const MessageBoxCatcher catcher;
        EXPECT_FALSE(window->curves().fits().exportFittedCurveTo(0, bare));
        EXPECT_EQ(catcher.texts().size(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(bare));

    FitDialog *dialog = window->curves().fitPin(0);
    ASSERT_NE(dialog, nullptr);
    const QString typed = folder.filePath(QStringLiteral("fitted"));
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!files) return;
        sawDialog = true;
        files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
        static_cast<QDialog *>(files)->accept();
    });
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("exportFitButton")), Qt::LeftButton);
    ASSERT_TRUE(sawDialog);
    const QString written = typed + QStringLiteral(".csv");
    EXPECT_TRUE(contentOf(written).startsWith("time,value\n"));
    const Outcome<Curve> read = readCurve(written);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read.value().times, pin().file->times);
    EXPECT_EQ(read.value().values, pin().file->fit->at(pin().file->times));
}

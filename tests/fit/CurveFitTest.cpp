#include "model/ContinuousHrf.h"
#include "fit/CurveFit.h"
#include "fit/FitJson.h"
#include "model/HRF.h"
#include "model/NumberText.h"
#include "support/JsonField.h"
#include "model/Parameter.h"
#include "fit/ShapeProblem.h"
#include "model/SpmVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The brief of the fit: a curve the model draws is matched to 1e-4 of its
// peak, and its parameters, where the samples determine them, to 1 %.
constexpr double kMatchedRmse = 1e-4;
constexpr double kRecovered = 0.01;

struct Curve {
    std::vector<double> times;
    std::vector<double> values;
};

enum class Normalised { BySum, ByMaximum };

// The model's continuous curve at 0, step, 2·step … up to `length`, divided by
// its sum or its maximum as other programs export it.
Curve modelCurve(const HRF &model, double step, double length, Normalised normalised) {
    const ContinuousHrf curve(model);
    Curve c;
    for (int i = 0; i * step <= length + 1e-9; ++i) {
        c.times.push_back(i * step);
        c.values.push_back(curve.hrf(i * step));
    }
    const double divisor = normalised == Normalised::BySum
                               ? std::accumulate(c.values.begin(), c.values.end(), 0.0)
                               : *std::max_element(c.values.begin(), c.values.end());
    for (double &value : c.values) value /= divisor;
    return c;
}

Curve sampled(double step, double length, const std::function<double(double)> &f) {
    Curve c;
    for (int i = 0; i * step <= length + 1e-9; ++i) {
        c.times.push_back(i * step);
        c.values.push_back(f(i * step));
    }
    return c;
}

HRF shapeModel(float onset, float responseDelay, float responseDispersion, float undershootDelay,
               float undershootDispersion, float ratio) {
    HRF model;
    model.setOnset(onset);
    model.setResponseDelay(responseDelay);
    model.setResponseDispersion(responseDispersion);
    model.setUndershootDelay(undershootDelay);
    model.setUndershootDispersion(undershootDispersion);
    model.setResponseUndershootRatio(ratio);
    return model;
}

HRF spmModel(const SpmVector &p) {
    HRF model;
    EXPECT_FALSE(applySpm(p, model).has_value());
    return model;
}

// The time after the onset at which a term peaks: (shape − 1) ÷ rate.
double termMode(double delay, double dispersion) { return delay / (dispersion * dispersion) - 1.0 / dispersion; }

// The samples determine the parameters when both terms show: samples at most
// 1 s apart, the undershoot peaking at least 5 s after the response and 5 s
// before the curve ends (see fitCurve).
bool determined(const HRF &model, double step, double length) {
    const double response = model.onset() + termMode(model.responseDelay(), model.responseDispersion());
    const double undershoot = model.onset() + termMode(model.undershootDelay(), model.undershootDispersion());
    return step <= 1.0 && undershoot - response >= 5.0 && undershoot <= length - 5.0;
}

// Fits the model's curve and checks the residual and, where determined, the
// parameters and the scale; the fitted floats draw the curve too.
void expectRecovered(const HRF &truth, double step, double length, Normalised normalised, const std::string &what) {
    const Curve curve = modelCurve(truth, step, length, normalised);
    const FitResult fit = fitCurve(curve.times, curve.values);
    ASSERT_TRUE(fit.succeeded()) << what << ": " << fit.error;
    EXPECT_TRUE(fit.converged) << what;
    EXPECT_LT(fit.rmse, kMatchedRmse) << what;
    EXPECT_GE(fit.model.kernelLength(), curve.times.back()) << what;
    EXPECT_EQ(fit.model.tr(), HRF().tr()) << what;

    // The model as floats, times the scale, still draws the curve.
    const ContinuousHrf fitted(fit.model);
    double worst = 0.0;
    for (std::size_t i = 0; i < curve.times.size(); ++i)
        worst = std::max(worst, std::abs(fit.scale * fitted.hrf(curve.times[i]) - curve.values[i]));
    const double peak = *std::max_element(curve.values.begin(), curve.values.end());
    EXPECT_LT(worst, 1e-5 * peak) << what;

    // The accuracy reached, for the record (ctest --verbose shows it).
    if (!determined(truth, step, length)) {
        std::printf("  %-40s rmse %.1e of the peak; parameters not determined\n", what.c_str(), fit.rmse);
        return;
    }
    double worstParameter = 0.0;
    for (const FittedParameter &parameter : kFittedParameters) {
        const double expected = truth.get(parameter.id);
        // An onset of 0 s is recovered to 0.01 s.
        const double scale = std::max(std::abs(expected), 1.0);
        const double found = fit.values[parameterIndex(parameter.id)];
        worstParameter = std::max(worstParameter, std::abs(found - expected) / scale);
        EXPECT_NEAR(found, expected, kRecovered * scale) << what << ": " << parameterInfo(parameter.id).name;
    }
    std::printf("  %-40s rmse %.1e of the peak; parameters within %.1e\n", what.c_str(), fit.rmse, worstParameter);
    const ContinuousHrf truthCurve(truth);
    EXPECT_NEAR(fit.scale * truthCurve.hrf(curve.times[1]), curve.values[1], kRecovered * std::abs(curve.values[1]))
        << what << ": scale";
}

// Curves of the model across the range real HRFs take, exported as other
// programs export them, including curves given in SPM's convention.
TEST(CurveFit, RecoversTheModelsOwnCurves) {
    struct Case {
        const char *what;
        HRF model;
        double step, length;
        Normalised normalised;
    };
    const Case cases[] = {
        {"defaults, 0.1 s, by sum", HRF(), 0.1, 32, Normalised::BySum},
        {"late onset, quick response", shapeModel(4.5f, 5, 1.25f, 12, 0.8f, 3), 0.05, 40, Normalised::ByMaximum},
        {"broad response, strong undershoot", shapeModel(1, 10, 1.6f, 24, 1.5f, 2), 0.5, 32, Normalised::BySum},
        {"narrow peak, weak undershoot", shapeModel(2.5f, 9, 2, 20, 1.25f, 20), 1, 32, Normalised::ByMaximum},
        {"wide terms, long curve", shapeModel(0.5f, 4, 0.6f, 10, 0.5f, 4), 0.2, 48, Normalised::BySum},
        {"SPM [5 12 0.8 1.2 8 1.5 40]", spmModel({5, 12, 0.8, 1.2, 8, 1.5, 40}), 0.1, 40, Normalised::BySum},
        {"SPM canonical at TR 2, by sum", spmModel({6, 16, 1, 1, 6, 0, 32}), 2, 32, Normalised::BySum},
        // 17 points for 7 numbers: the residual is matched, the parameters need not be.
        {"broad response at 2 s", shapeModel(1, 10, 1.6f, 24, 1.5f, 2), 2, 32, Normalised::ByMaximum},
    };
    for (const Case &c : cases) expectRecovered(c.model, c.step, c.length, c.normalised, c.what);
}

// Curves drawn across the whole range: onsets 0–5 s, delays 3–10 and 10–25,
// dispersions 0.5–2, ratios 2–20, samples 0.05–2 s apart over 32–48 s.
TEST(CurveFit, RecoversCurvesDrawnAcrossTheRange) {
    std::mt19937 random(2024);
    const auto draw = [&](double low, double high) {
        return static_cast<float>(std::uniform_real_distribution<double>(low, high)(random));
    };
    constexpr double kSteps[] = {0.05, 0.1, 0.5, 1.0, 2.0};
    int fitted = 0, checked = 0;
    while (fitted < 20) {
        const HRF model = shapeModel(draw(0, 5), draw(3, 10), draw(0.5, 2), draw(10, 25), draw(0.5, 2), draw(2, 20));
        const double step = kSteps[random() % std::size(kSteps)];
        const double length = 32.0 + 8.0 * static_cast<double>(random() % 3);
        // Curves whose undershoot is no undershoot (peaking with or before the
        // response, or past the curve's end) are outside what a fit can promise.
        const double response = termMode(model.responseDelay(), model.responseDispersion());
        const double undershoot = termMode(model.undershootDelay(), model.undershootDispersion());
        if (!(undershoot - response >= 5.0 && model.onset() + undershoot <= length - 5.0)) continue;
        checked += determined(model, step, length);
        expectRecovered(model, step, length, random() % 2 ? Normalised::BySum : Normalised::ByMaximum,
                        "curve " + std::to_string(fitted));
        ++fitted;
    }
    EXPECT_GT(checked, 10);
}

// Most programs, hrfplot among them, export curves in single precision, which
// no fit matches more closely than the rounding of the values (about 2e-8 of
// the peak). The fit still ends where the exact curve's does: as floats, and as
// their shortest text read back as doubles (which are not the floats).
TEST(CurveFit, RecoversCurvesExportedInSinglePrecision) {
    struct Case {
        const char *what;
        HRF model;
        float step;
    };
    const Case cases[] = {
        {"defaults, 0.05 s (as --export writes them)", HRF(), 0.05f},
        {"late onset, quick response, 0.1 s", shapeModel(4.5f, 5, 1.25f, 12, 0.8f, 3), 0.1f},
        {"narrow peak, weak undershoot, 0.5 s", shapeModel(2.5f, 9, 2, 20, 1.25f, 20), 0.5f},
    };
    for (const Case &c : cases) {
        HRF model = c.model;
        model.setTr(c.step);
        const ContinuousHrf continuous(model);
        Curve floats, texts;
        std::vector<double> exactValues;
        for (const ResponseSample &sample : model.calculateHRF()) {
            floats.times.push_back(sample.time);
            floats.values.push_back(sample.hrf);
            texts.times.push_back(readDouble(formatNumber(sample.time)).value);
            texts.values.push_back(readDouble(formatNumber(sample.hrf)).value);
            exactValues.push_back(continuous.hrf(sample.time));
        }
        const FitResult exact = fitCurve(floats.times, exactValues);
        ASSERT_TRUE(exact.succeeded()) << c.what << ": " << exact.error;
        for (const Curve *curve : {&floats, &texts}) {
            const std::string what = std::string(c.what) + (curve == &floats ? ", floats" : ", text");
            const FitResult fit = fitCurve(curve->times, curve->values);
            ASSERT_TRUE(fit.succeeded()) << what << ": " << fit.error;
            EXPECT_TRUE(fit.converged) << what;
            EXPECT_LT(fit.rmse, 1e-7) << what;
            for (const FittedParameter &parameter : kFittedParameters) {
                const std::size_t index = parameterIndex(parameter.id);
                EXPECT_NEAR(fit.values[index], exact.values[index], 1e-5 * std::max(std::abs(exact.values[index]), 1.0))
                    << what << ": " << parameterInfo(parameter.id).name;
            }
        }
    }
}

// Noise, a sine, steps and a constant are no HRF: the fit
// says so by its residual, at fine and coarse sampling, rather than passing
// them off.
TEST(CurveFit, CurvesThatAreNoHrfFail) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise;
    const std::pair<const char *, std::function<double(double)>> curves[] = {
        {"noise", [&](double) { return noise(random); }},
        {"sine of period 10 s", [](double t) { return std::sin(2.0 * M_PI * t / 10.0); }},
        {"step at 16 s", [](double t) { return t >= 16.0 ? 1.0 : 0.0; }},
        {"smooth step from 4 s to 8 s",
         [](double t) {
             const double x = std::clamp((t - 4.0) / 4.0, 0.0, 1.0);
             return x * x * (3.0 - 2.0 * x);
         }},
        {"constant", [](double) { return 1.0; }},
    };
    for (const double step : {0.05, 0.5, 2.0}) {
        for (const auto &[what, f] : curves) {
            const Curve curve = sampled(step, 32, f);
            const FitResult fit = fitCurve(curve.times, curve.values);
            const std::string label = std::string(what) + " every " + std::to_string(step) + " s";
            EXPECT_FALSE(fit.succeeded()) << label;
            EXPECT_GT(fit.rmse, kMaxRelativeRmse) << label;
            EXPECT_NE(fit.error.find("is not a double-gamma HRF"), std::string::npos) << label << ": " << fit.error;
        }
    }
}

// Whatever the curve, what the fit returns is shaped like an HRF, upright or
// upside down as a whole (its largest swing has the scale's sign), an HRF that starts at 0 (each term's shape at least 1), an undershoot
// that peaks no earlier than the response and a ratio within its range, even
// where a curve would be matched better otherwise.
TEST(CurveFit, WhateverTheCurveTheFitIsAnHrf) {
    const ContinuousHrf canonical{HRF()};
    const std::pair<const char *, std::function<double(double)>> curves[] = {
        {"a decay from a spike", [](double t) { return std::exp(-t / 4.0) / std::sqrt(t + 0.05); }},
        {"canonical HRF upside down", [&](double t) { return -canonical.hrf(t); }},
        {"a dip, then a peak",
         [](double t) { return std::exp(-(t - 20) * (t - 20) / 8) - 0.5 * std::exp(-(t - 6) * (t - 6) / 4); }},
        {"a ramp", [](double t) { return t; }},
    };
    for (const auto &[what, f] : curves) {
        const Curve curve = sampled(0.25, 32, f);
        const FitResult fit = fitCurve(curve.times, curve.values);
        const auto value = [&](Parameter p) { return fit.values[parameterIndex(p)]; };
        const double responseShape = value(Parameter::ResponseDelay) / value(Parameter::ResponseDispersion);
        const double undershootShape = value(Parameter::UndershootDelay) / value(Parameter::UndershootDispersion);
        const ContinuousHrf fitted(fit.values);
        double highest = 0, lowest = 0;
        for (double t = 0; t <= 32; t += 0.05) {
            highest = std::max(highest, fit.scale * fitted.hrf(t));
            lowest = std::min(lowest, fit.scale * fitted.hrf(t));
        }
        EXPECT_EQ(highest > -lowest, fit.scale > 0.0) << what;
        EXPECT_GE(responseShape, 1.0) << what;
        EXPECT_GE(undershootShape, 1.0) << what;
        EXPECT_GE((undershootShape - 1.0) / value(Parameter::UndershootDispersion),
                  (responseShape - 1.0) / value(Parameter::ResponseDispersion))
            << what;
        EXPECT_GE(value(Parameter::Ratio), 0.5) << what;
    }
}

// A fit that draws the curve with parameters the curve does not determine is
// no match: the canonical curve with its onset at 5 s, fitted with the onset
// held at 0 and both dispersions at 1, is drawn by two nearly equal gammas
// cancelling each other (applied, the HRF would be all but flat). The numbers
// come back for inspection, and the error says which and why. Held the same
// way, the curve with its onset where it is held is a match.
TEST(CurveFit, ParametersTheCurveDoesNotDetermineAreNoMatch) {
    FitOptions options;
    options.held = {Parameter::Onset, Parameter::ResponseDispersion, Parameter::UndershootDispersion};
    options.heldAt = shapeModel(0, 6, 1, 16, 1, 6);
    const Curve late = modelCurve(shapeModel(5, 6, 1, 16, 1, 6), 0.1, 32, Normalised::ByMaximum);
    const FitResult fit = fitCurve(late.times, late.values, options);
    EXPECT_FALSE(fit.succeeded());
    EXPECT_TRUE(fit.undetermined) << fit.error;
    EXPECT_EQ(fit.refused, FitResult::Refusal::None);
    EXPECT_LE(fit.rmse, kMaxRelativeRmse) << "the curve is drawn";
    EXPECT_NEAR(fit.values[parameterIndex(Parameter::Ratio)], 1.0, 1e-3);
    EXPECT_TRUE(fit.error.starts_with("the closest fit found comes within an RMS residual of ")) << fit.error;
    for (const char *reason : {"the curve does not determine its parameters: its two gamma terms nearly cancel (ratio 1.0000",
                               " has a standard error of ", ", larger than its value"})
        EXPECT_NE(fit.error.find(reason), std::string::npos) << reason << "\n" << fit.error;

    const Curve onTime = modelCurve(HRF(), 0.1, 32, Normalised::ByMaximum);
    const FitResult matched = fitCurve(onTime.times, onTime.values, options);
    EXPECT_TRUE(matched.succeeded()) << matched.error;
    EXPECT_FALSE(matched.undetermined);
}

// What cannot be fitted is refused with a message, and nothing comes back as fitted.
TEST(CurveFit, RefusesCurvesItCannotFit) {
    const Curve good = modelCurve(HRF(), 1, 32, Normalised::ByMaximum);
    const auto with = [&](std::size_t index, double time, double value) {
        Curve c = good;
        c.times[index] = time;
        c.values[index] = value;
        return c;
    };
    const auto firstPoints = [&](std::size_t count) {
        const auto end = static_cast<std::ptrdiff_t>(count);
        return Curve{{good.times.begin(), good.times.begin() + end}, {good.values.begin(), good.values.begin() + end}};
    };
    Curve shortOfValues = good;
    shortOfValues.values.pop_back();
    Curve shifted = good;
    for (double &time : shifted.times) time -= 40;
    Curve beyondFloat = good;
    beyondFloat.times.back() = 1e39;
    Curve zero = good;
    std::fill(zero.values.begin(), zero.values.end(), 0.0);
    const std::pair<Curve, const char *> cases[] = {
        {shortOfValues, "the curve has 33 times but 32 values"},
        {firstPoints(0), "the curve has 0 points; a fit needs at least 7"},
        {firstPoints(3), "the curve has 3 points; a fit needs at least 7"},
        {firstPoints(6), "the curve has 6 points; a fit needs at least 7"},
        {with(4, kNaN, good.values[4]), "time 5 is not a finite number"},
        {with(4, good.times[4], kInf), "value 5 is not a finite number"},
        {with(4, good.times[3], good.values[4]),
         "the times must increase, but time 5 (3) does not come after time 4 (3)"},
        {shifted, "the curve ends at -8 s"},
        {beyondFloat, "the curve's last time, 1e+39 s, is beyond single precision"},
        {zero, "every value is 0"},
    };
    for (const auto &[curve, message] : cases) {
        const FitResult fit = fitCurve(curve.times, curve.values);
        EXPECT_EQ(fit.error.rfind(message, 0), 0u) << fit.error;
        EXPECT_TRUE(std::isnan(fit.scale) && std::isnan(fit.rmse)) << message;
        for (const FittedParameter &parameter : kFittedParameters) {
            EXPECT_TRUE(std::isnan(fit.values[parameterIndex(parameter.id)])) << message;
            EXPECT_TRUE(std::isnan(fit.model.get(parameter.id))) << message;
        }
    }
    // Seven points are enough to try: the canonical curve every 4 s is matched.
    const Curve seven = modelCurve(HRF(), 4, 24, Normalised::BySum);
    ASSERT_EQ(seven.times.size(), kMinFitPoints);
    const FitResult fit = fitCurve(seven.times, seven.values);
    EXPECT_TRUE(fit.succeeded()) << fit.error;
    EXPECT_LT(fit.rmse, kMatchedRmse);
}

// The minimiser follows the Jacobian; central differences of the projected
// residuals agree with it in every column, inside the search region.
TEST(CurveFit, JacobianMatchesDifferences) {
    const Curve curve = sampled(0.5, 32, [](double t) { return std::sin(0.3 * t) * 0.2 + std::exp(-t / 8); });
    const ShapeProblem problem(curve.times, curve.values);
    const HRF points[] = {HRF(), shapeModel(1.3f, 5.5f, 0.9f, 14, 1.3f, 4), shapeModel(-2, 20, 2.5f, 30, 0.4f, 50)};
    constexpr double kStep = 1e-6;
    for (const HRF &point : points) {
        const ShapeVector x = ShapeProblem::toShape(parameterValues(point));
        std::vector<double> jacobian(curve.times.size() * x.size());
        ASSERT_TRUE(problem.jacobian(x, jacobian));
        std::vector<double> above(curve.times.size()), below(curve.times.size());
        for (std::size_t j = 0; j < x.size(); ++j) {
            ShapeVector up = x, down = x;
            up[j] += kStep;
            down[j] -= kStep;
            problem.residuals(up, above);
            problem.residuals(down, below);
            for (std::size_t i = 0; i < curve.times.size(); ++i) {
                const double difference = (above[i] - below[i]) / (2 * kStep);
                ASSERT_NEAR(jacobian[i * x.size() + j], difference, 1e-7 + 1e-6 * std::abs(difference))
                    << "column " << j << " row " << i;
            }
        }
    }
}

TEST(CurveFit, JsonGivesTheModelsFloatsTheScaleAndSpmVector) {
    const HRF truth = shapeModel(1.5f, 7, 1.2f, 18, 1.1f, 5);
    const Curve curve = modelCurve(truth, 0.1, 40, Normalised::BySum);
    const FitResult fit = fitCurve(curve.times, curve.values);
    ASSERT_TRUE(fit.succeeded()) << fit.error;
    const std::string json = fitJson(fit);
    EXPECT_EQ(json.front(), '{');
    EXPECT_EQ(json.back(), '}');
    EXPECT_EQ(json.find_first_of(" \n"), std::string::npos);

    EXPECT_EQ(firstKeyOutOfOrder(json, {"onset", "response-delay", "response-dispersion", "undershoot-delay",
                                        "undershoot-dispersion", "ratio", "scale", "rmse", "spm_p", "errors",
                                        "degrees_of_freedom"}),
              "");
    // The parameters as the model holds them, in a float's shortest digits.
    for (const FittedParameter &parameter : kFittedParameters) {
        const std::string text = jsonField(json, std::string(parameterInfo(parameter.id).key));
        float value = kNaN;
        std::from_chars(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(value, fit.model.get(parameter.id)) << text;
        EXPECT_LE(text.size(), 15u) << text;
    }
    const std::string scale = jsonField(json, "scale");
    double scaleValue = kNaN;
    std::from_chars(scale.data(), scale.data() + scale.size(), scaleValue);
    EXPECT_EQ(scaleValue, fit.scale);
    EXPECT_EQ(jsonField(json, "spm_p").substr(0, 1), "[");
    EXPECT_EQ(jsonField(json, "spm_p").find("null"), std::string::npos);

    // A curve that was refused has nothing to show: null throughout, but the kernel length.
    const std::vector<double> three = {0, 1, 2};
    const std::string refused = fitJson(fitCurve(three, three));
    for (const char *key : {"onset", "response-delay", "ratio", "scale", "rmse"})
        EXPECT_EQ(jsonField(refused, key), "null") << key;
    EXPECT_EQ(jsonField(refused, "spm_p"), "[null,null,null,null,null,null,32]");
}

// An HRF upside down (a negative response, as in some deactivations) is an
// HRF with a negative scale: its parameters come back as the upright curve's.
TEST(CurveFit, InvertedHrfFitsWithANegativeScale) {
    const HRF truth = shapeModel(1.5f, 7, 1.2f, 18, 1.1f, 5);
    Curve curve = modelCurve(truth, 0.1, 40, Normalised::ByMaximum);
    for (double &value : curve.values) value = -0.7 * value;
    const FitResult fit = fitCurve(curve.times, curve.values);
    ASSERT_TRUE(fit.succeeded()) << fit.error;
    EXPECT_LT(fit.rmse, kMatchedRmse);
    EXPECT_NEAR(fit.scale * ContinuousHrf(truth).hrf(curve.times[60]), curve.values[60], 1e-6);
    for (const FittedParameter &parameter : kFittedParameters)
        EXPECT_NEAR(fit.values[parameterIndex(parameter.id)], truth.get(parameter.id),
                    kRecovered * std::max(1.0f, std::abs(truth.get(parameter.id))))
            << parameterInfo(parameter.id).name;
}

// Held parameters keep their values exactly, and the others fit around them:
// the canonical curve delayed by 1 s with the onset held at 0 takes longer
// delays; held parameters have no error.
TEST(CurveFit, HeldParametersStayAsGiven) {
    const Curve canonical = modelCurve(HRF(), 0.25, 32, Normalised::BySum);
    FitOptions options;
    options.held = {Parameter::Onset, Parameter::UndershootDispersion};
    options.heldAt = shapeModel(0, 6, 1, 16, 1, 6);
    FitResult fit = fitCurve(canonical.times, canonical.values, options);
    ASSERT_TRUE(fit.succeeded()) << fit.error;
    EXPECT_EQ(fit.values[parameterIndex(Parameter::Onset)], 0.0);
    EXPECT_EQ(fit.values[parameterIndex(Parameter::UndershootDispersion)], 1.0);
    EXPECT_NEAR(fit.values[parameterIndex(Parameter::ResponseDelay)], 6.0, 1e-6);
    EXPECT_TRUE(std::isnan(fit.errors[parameterIndex(Parameter::Onset)]));
    EXPECT_FALSE(std::isnan(fit.errors[parameterIndex(Parameter::ResponseDelay)]));
    EXPECT_EQ(fit.degreesOfFreedom, static_cast<int>(canonical.times.size()) - 5);

    const Curve later = modelCurve(shapeModel(1, 6, 1, 16, 1, 6), 0.25, 32, Normalised::BySum);
    options.held = {Parameter::Onset};
    fit = fitCurve(later.times, later.values, options);
    EXPECT_EQ(fit.values[parameterIndex(Parameter::Onset)], 0.0);
    EXPECT_GT(fit.values[parameterIndex(Parameter::ResponseDelay)], 6.5);

    // All six held: only the scale is fitted.
    options.held.assign({Parameter::Onset, Parameter::ResponseDelay, Parameter::ResponseDispersion,
                         Parameter::UndershootDelay, Parameter::UndershootDispersion, Parameter::Ratio});
    fit = fitCurve(canonical.times, canonical.values, options);
    ASSERT_TRUE(fit.succeeded()) << fit.error;
    EXPECT_LT(fit.rmse, 1e-12);
}

TEST(CurveFit, RefusesHoldsItCannotUse) {
    const Curve curve = modelCurve(HRF(), 1, 32, Normalised::ByMaximum);
    const struct {
        Parameter held;
        float value;
        const char *message;
    } cases[] = {
        {Parameter::KernelLength, 32, "Kernel length is not fitted, so it cannot be held"},
        {Parameter::Tr, 2, "Repetition time (TR) is not fitted, so it cannot be held"},
        {Parameter::ResponseDispersion, 0, "a held Response dispersion must be a positive number, not 0"},
        {Parameter::Onset, NAN, "a held Onset must be a finite number, not nan"},
        {Parameter::Ratio, 0.2f, "a held ratio must lie from 0.5 to 1000"},
    };
    for (const auto &c : cases) {
        FitOptions options;
        options.held = {c.held};
        options.heldAt.set(c.held, c.value);
        const FitResult fit = fitCurve(curve.times, curve.values, options);
        EXPECT_EQ(fit.error, c.message);
        EXPECT_TRUE(std::isnan(fit.scale));
    }
}

// On 5 % noise the standard errors describe the scatter: over 20 seeded
// draws, each parameter lies within two standard errors of the truth in
// most of them (about 19 of 20 expected where the errors are right).
TEST(CurveFit, StandardErrorsCoverTheTruthOnNoise) {
    const HRF truth = shapeModel(0.5f, 6, 1, 16, 1, 6);
    const Curve clean = modelCurve(truth, 0.5, 32, Normalised::ByMaximum);
    std::mt19937 random(20261216);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::array<int, kFittedParameters.size()> covered{};
    constexpr int kDraws = 20;
    for (int draw = 0; draw < kDraws; ++draw) {
        Curve noisy = clean;
        for (double &value : noisy.values) value += noise(random);
        const FitResult fit = fitCurve(noisy.times, noisy.values);
        EXPECT_EQ(fit.degreesOfFreedom, static_cast<int>(noisy.times.size()) - 7);
        for (std::size_t j = 0; j < kFittedParameters.size(); ++j) {
            const std::size_t index = parameterIndex(kFittedParameters[j].id);
            if (std::abs(fit.values[index] - truth.get(kFittedParameters[j].id)) <= 2 * fit.errors[index]) ++covered[j];
        }
    }
    for (std::size_t j = 0; j < kFittedParameters.size(); ++j) {
        std::printf("  %-24s covered in %d of %d draws\n", std::string(parameterInfo(kFittedParameters[j].id).name).c_str(),
                    covered[j], kDraws);
        EXPECT_GE(covered[j], 15) << parameterInfo(kFittedParameters[j].id).name;
    }
}

} // namespace

/*
 * Checks the regressors built by the design layer against numerically integrated ones, over a
 * table of designs chosen for their edge cases. For each design, bruteKernel turns the parameter
 * values into a kernel function with its kinks, and bruteRegressor convolves that with the events
 * at the volume times which the build itself reports. The comparison therefore covers the values
 * of the columns, not the times. Two further tests need no integration: one looks at the area
 * scale, the other compares kernels evaluated jointly and singly. The helpers hold no shared
 * state, so the tests can run in any order.
 */
#include "design/DesignMatrix.h"
#include "design/ExactRegressor.h"
#include "model/Parameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// A brute-force reading of the regressors, sharing nothing with the design
// layer but the parameters: the gamma density written out here, kernel areas
// and box convolutions by Simpson's rule at steps of at most 0.5 ms, split at
// every point where the integrand has a kink (the onsets of its terms), and
// SPM's dispersion step written in SPM's own parameters (p1, p3 + 0.01).
constexpr double kStep = 0.0005;

// An aggregate built as {shape, rate}. The normaliser is computed from the other two members, so
// it has to stay declared after them.
struct Gamma {
    double shape;
    double rate;
    double logNormaliser = shape * std::log(rate) - std::lgamma(shape);

    double operator()(double x) const {
        // The logarithm below needs x above 0. Written as a negation, the test also sends NaN to
        // 0.
        if (!(x > 0.0)) return 0.0;
        return std::exp(logNormaliser + (shape - 1.0) * std::log(x) - rate * x);
    }
};

using Function = std::function<double(double)>;

double simpson(const Function &f, double a, double b) {
    // An empty or reversed interval counts as 0, not as a negative area; piecewiseSimpson relies
    // on this for pieces that fall outside its range.
    if (!(b > a)) return 0.0;
    int n = static_cast<int>(std::ceil((b - a) / kStep));
    // Simpson's rule needs an even number of steps. A width of 0.0012 gives ceil(2.4) = 3, raised
    // to 4, so h is 0.0003; rounding up can only make the step finer than kStep.
    n += n % 2;
    const double h = (b - a) / n;
    double sum = f(a) + f(b);
    for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(a + i * h);
    return sum * h / 3.0;
}

// Kinks may lie outside [a, b] or repeat: each piece is clamped to the range, and those left empty
// or reversed add nothing. With a = 2, b = 5 and a kink at 0, the pieces are [2, 2], worth 0, and
// [2, 5].
double piecewiseSimpson(const Function &f, double a, double b, std::vector<double> kinks) {
    kinks.push_back(a);
    kinks.push_back(b);
    std::sort(kinks.begin(), kinks.end());
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < kinks.size(); ++i)
        sum += simpson(f, std::max(kinks[i], a), std::min(kinks[i + 1], b));
    return sum;
}

double value(const ParameterValues &v, Parameter p) { return v[parameterIndex(p)]; }

// The model's HRF, cut to [0, L], with the response given as (shape, rate) and
// the onset moved by `shift`.
Function hrfOf(const ParameterValues &v, double shape, double rate, double shift) {
    const double onset = value(v, Parameter::Onset) + shift;
    const double length = value(v, Parameter::KernelLength);
    const Gamma response{shape, rate};
    const Gamma undershoot{value(v, Parameter::UndershootDelay) / value(v, Parameter::UndershootDispersion),
                           value(v, Parameter::UndershootDispersion)};
    const double ratio = value(v, Parameter::Ratio);
    // Captures by value, since the returned function outlives these locals. The cut is tested on t
    // itself, so a shift moves both gammas but leaves the window [0, length] where it is.
    return [=](double t) {
        if (t < 0.0 || t > length) return 0.0;
        return response(t - onset) - undershoot(t - onset) / ratio;
    };
}

// The kinks list only the onsets inside the kernel. The jumps at 0 and at the kernel length are
// left out because callers integrate within those bounds.
struct BruteKernel {
    Function h;
    std::vector<double> kinks;
};

BruteKernel bruteKernel(const ParameterValues &v, KernelKind kind, HrfScale scale) {
    const double length = value(v, Parameter::KernelLength);
    const double onset = value(v, Parameter::Onset);
    const double rate = value(v, Parameter::ResponseDispersion);
    const double shape = value(v, Parameter::ResponseDelay) / rate;
    // Each function is divided by its own area before any difference is taken, so a shifted or
    // widened response is normalised separately from the plain one.
    const auto scaled = [&](Function f, double shift) -> Function {
        if (scale == HrfScale::None) return f;
        const double area = piecewiseSimpson(f, 0.0, length, {onset + shift});
        return [f, area](double t) { return f(t) / area; };
    };
    const Function h = scaled(hrfOf(v, shape, rate, 0.0), 0.0);
    switch (kind) {
    case KernelKind::Hrf: return {h, {onset}};
    case KernelKind::TimeDerivative: {
        // The difference is over a shift of exactly 1 s, so it needs no divisor; the later copy
        // adds a second kink at onset + 1.
        const Function later = scaled(hrfOf(v, shape, rate, 1.0), 1.0);
        return {[h, later](double t) { return h(t) - later(t); }, {onset, onset + 1.0}};
    }
    case KernelKind::DispersionDerivative: {
        // Holding p1 fixed while p3 grows widens the response but keeps its mean, shape / rate =
        // p1. For a delay of 5 and a dispersion of 0.8, p1 is 7.8125 and p3 goes from 1.25 to
        // 1.26, so the shape falls from 6.25 to about 6.2004 and the rate from 0.8 to about
        // 0.7937.
        const double p1 = value(v, Parameter::ResponseDelay) / (rate * rate);
        const double p3 = 1.0 / rate + 0.01;
        const Function wider = scaled(hrfOf(v, p1 / p3, 1.0 / p3, 0.0), 0.0);
        return {[h, wider](double t) { return (h(t) - wider(t)) / 0.01; }, {onset}};
    }
    }
    return {};
}

std::vector<double> bruteRegressor(const BruteKernel &kernel, const std::vector<DesignEvent> &events,
                                   const std::vector<double> &times, double length) {
    std::vector<double> out(times.size(), 0.0);
    for (std::size_t n = 0; n < times.size(); ++n)
        for (const DesignEvent &e : events) {
            const double since = times[n] - e.onset;
            // An impulse takes the kernel's value at one point; as an integral over zero width it
            // would vanish.
            if (e.duration == 0.0) {
                out[n] += e.amplitude * kernel.h(since);
                continue;
            }
            // Integrating over the time since each moment of the event gives the limits since -
            // duration and since, clamped to the kernel. For an event at 10.2 s lasting 4 s, a
            // volume at 12 s integrates from 0 to 1.8 and one at 20 s from 5.8 to 9.8. Before the
            // event the limits are reversed, which gives 0.
            out[n] += e.amplitude * piecewiseSimpson(kernel.h, std::max(since - e.duration, 0.0),
                                                     std::min(since, length), kernel.kinks);
        }
    return out;
}

ParameterValues defaults() {
    ParameterValues v{};
    for (const ParameterInfo &row : kParameters) v[parameterIndex(row.id)] = row.defaultValue;
    return v;
}

// Changes are applied in order over the defaults, so a parameter listed twice keeps its last
// value.
ParameterValues with(std::initializer_list<std::pair<Parameter, double>> changes) {
    ParameterValues v = defaults();
    for (const auto &[p, x] : changes) v[parameterIndex(p)] = x;
    return v;
}

struct Design {
    std::string name;
    ParameterValues values;
    std::size_t volumes;
    double sliceTimeReference;
    std::vector<DesignEvent> events;
};

std::vector<Design> designs() {
    using P = Parameter;
    std::vector<DesignEvent> blocks;
    for (int i = 0; i < 3; ++i) blocks.push_back({7.3 + 40.0 * i, 20.0, 1.0});
    return {
        {"impulses", defaults(), 40, 0.0, {{3.1, 0, 1}, {17.77, 0, 2}, {30.0, 0, -0.5}, {41.0, 0, 1}}},
        {"0.1 s events", with({{P::Tr, 0.8}}), 80, 0.5, {{2.03, 0.1, 1}, {9.51, 0.1, 1}, {20.0, 0.1, 1.5}}},
        {"20 s blocks", defaults(), 70, 0.0, blocks},
        {"overlapping, shared onsets and offsets", defaults(), 40, 0.25,
         {{4, 6, 1}, {4, 2, 1}, {8, 2, 0.5}, {5, 5, 1}, {12.5, 0, 1}, {12.5, 3, 1}}},
        {"a block from -10 s and an event at -20 s", defaults(), 30, 0.0, {{-10, 14, 1}, {-20, 1, 1}}},
        {"events past the end", with({{P::Tr, 1.5}}), 20, 0.5, {{22, 3, 1}, {28, 0, 1}, {35, 10, 1}}},
        {"onset before 0", with({{P::Onset, -2.5}, {P::Tr, 1}}), 40, 0.0, {{3, 0, 1}, {10.2, 4, 1}}},
        {"onset after 0", with({{P::Onset, 3.25}, {P::Tr, 1}}), 50, 0.5, {{3, 0, 1}, {10.2, 4, 1}, {12, 0.3, 2}}},
        {"kernel cut at 12 s, other shape", with({{P::KernelLength, 12}, {P::ResponseDelay, 5}, {P::ResponseDispersion, 0.8}, {P::Ratio, 3}}),
         30, 0.0, {{1, 0, 1}, {6.6, 30, 1}, {20, 2, 1}}},
    };
}

// Every regressor, its raw derivatives included, under both scales, is within
// 1e-9 of its peak of the brute-force convolution at every volume.
TEST(ExactRegressor, MatchesBruteForceConvolutionOnATableOfDesigns) {
    for (const Design &design : designs()) {
        for (HrfScale scale : {HrfScale::Area, HrfScale::None}) {
            DesignOptions options;
            options.volumes = design.volumes;
            options.sliceTimeReference = design.sliceTimeReference;
            options.scale = scale;
            options.derivatives = true;
            // The brute-force columns are raw, so the built ones must not be orthogonalised
            // either.
            options.orthogonalise = false;
            const std::vector<DesignCondition> conditions{{"c", design.events}};
            const DesignBuild build = buildDesignMatrix(design.values, conditions, options);
            ASSERT_TRUE(build.ok()) << design.name << ": " << build.error;
            ASSERT_EQ(build.matrix.columns.size(), 3u);
            // Same order as the matrix columns, which are matched by index below.
            const KernelKind kinds[] = {KernelKind::Hrf, KernelKind::TimeDerivative, KernelKind::DispersionDerivative};
            for (std::size_t k = 0; k < 3; ++k) {
                const std::vector<double> expected =
                    bruteRegressor(bruteKernel(design.values, kinds[k], scale), design.events, build.matrix.times,
                                   value(design.values, Parameter::KernelLength));
                const std::vector<double> &actual = build.matrix.columns[k].values;
                double peak = 0.0;
                for (double x : expected) peak = std::max(peak, std::abs(x));
                // The tolerance is a fraction of the peak, so an all-zero expectation would make
                // the comparison meaningless.
                ASSERT_GT(peak, 0.0) << design.name;
                for (std::size_t n = 0; n < expected.size(); ++n)
                    ASSERT_NEAR(actual[n], expected[n], 1e-9 * peak)
                        << design.name << ", column " << build.matrix.columns[k].name << ", volume " << n
                        << (scale == HrfScale::Area ? ", area" : ", none");
            }
        }
    }
}

// What the area scale promises: a block far longer than the kernel settles at
// its amplitude, and an impulse has unit area (its samples at a fine TR sum to
// 1 / TR).
TEST(ExactRegressor, AreaScaleGivesUnitBlocksAndUnitImpulses) {
    DesignOptions options;
    options.volumes = 200;
    const std::vector<DesignCondition> block{{"block", {{0, 1000, 1}}}};
    const DesignBuild settled = buildDesignMatrix(defaults(), block, options);
    ASSERT_TRUE(settled.ok());
    // At the default TR of 2 s, volume 150 lies about 300 s into the block, long after the
    // response has levelled off.
    EXPECT_NEAR(settled.matrix.columns[0].values[150], 1.0, 1e-14);

    ParameterValues fine = with({{Parameter::Tr, 0.01}});
    options.volumes = 4000;
    const std::vector<DesignCondition> impulse{{"impulse", {{0.005, 0, 1}}}};
    const DesignBuild sticks = buildDesignMatrix(fine, impulse, options);
    ASSERT_TRUE(sticks.ok());
    double sum = 0.0;
    // A Riemann sum of the response over 4000 × 0.01 = 40 s, hence a looser tolerance than for the
    // block.
    for (double x : sticks.matrix.columns[0].values) sum += x * 0.01;
    EXPECT_NEAR(sum, 1.0, 1e-6);
}

// Kernels evaluated together, sharing their terms, give what each gives alone.
TEST(ExactRegressor, SharedTermsGiveEachKernelsOwnRegressor) {
    for (const Design &design : designs()) {
        std::vector<RegressorKernel> kernels;
        for (KernelKind kind : {KernelKind::Hrf, KernelKind::TimeDerivative, KernelKind::DispersionDerivative})
            kernels.push_back(*buildKernel(design.values, kind, HrfScale::Area).kernel);
        const std::vector<double> times = volumeTimes(value(design.values, Parameter::Tr), design.volumes, 0.3);
        // Output buffers are sized and zeroed beforehand, one per kernel in the order of kernels,
        // and the single runs below start from zeros too.
        std::vector<std::vector<double>> together(3, std::vector<double>(times.size(), 0.0));
        addExactRegressors(kernels, design.events, times, together);
        for (std::size_t k = 0; k < 3; ++k) {
            std::vector<double> alone(times.size(), 0.0);
            addExactRegressor(kernels[k], design.events, times, alone);
            for (std::size_t n = 0; n < times.size(); ++n)
                ASSERT_NEAR(together[k][n], alone[n], 1e-13) << design.name << ", kernel " << k << ", volume " << n;
        }
    }
}

} // namespace

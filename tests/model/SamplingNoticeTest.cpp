/*
 * Checks the sentence that samplingNotice gives when a model's sampled curves are missing, hold
 * values that are not numbers or are zero throughout. A case lists the parameters that differ from
 * the defaults and the expected text; noticeFor builds the model, samples it and asks for the
 * notice, and expectNotices compares. The tests go from no notice, through no samples and values
 * that are not numbers, to samples that are all zero.
 */
#include "model/HRF.h"
#include "model/Parameter.h"
#include "model/SamplingNotice.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using Setting = std::pair<Parameter, float>;

struct Case {
    // An initializer_list does not own its elements: they live until the expectNotices call ends,
    // so a Case must not be kept beyond it.
    std::initializer_list<Setting> settings;  // on top of the defaults
    const char *notice;                       // nullptr: all is well
};

// The notice is given the model together with that model's own samples, as it has to explain the
// one by the other.
std::optional<std::string> noticeFor(std::initializer_list<Setting> settings) {
    HRF model;
    for (const auto &[parameter, value] : settings) model.set(parameter, value);
    return samplingNotice(model, model.calculateHRF());
}

void expectNotices(std::initializer_list<Case> cases) {
    for (const Case &c : cases) {
        std::string trace;
        for (const auto &[parameter, value] : c.settings)
            trace += std::string(parameterInfo(parameter).key) + "=" + std::to_string(value) + " ";
        // Names the case in each failure reported in this scope. std::to_string writes six
        // decimals, so a repetition time of 1e-30 appears as 0.000000.
        SCOPED_TRACE(trace);
        const std::optional<std::string> notice = noticeFor(c.settings);
        if (c.notice) {
            EXPECT_EQ(notice, std::string(c.notice));
        } else {
            // nullopt is wanted; an empty string would fail.
            EXPECT_EQ(notice, std::nullopt);
        }
    }
}

TEST(SamplingNotice, SaysNothingWhenTheCurvesAreThere) {
    expectNotices({
        {{}, nullptr},
        {{{Parameter::Tr, 1}, {Parameter::KernelLength, 16000000}}, nullptr},  // cut, and the count says so
        {{{Parameter::Onset, 29.5f}}, nullptr},  // the last sample, at 30 s, lies after the onset
        {{{Parameter::Ratio, 0}}, nullptr},      // an infinite undershoot is drawn off the view, not hidden
    });
}

TEST(SamplingNotice, TellsWhyThereAreNoSamples) {
    // A zero of either sign gives the same reason, and a negative partner does not change it. When
    // both parameters share a fault, the text names both. For the count, 32 s at 1e-30 s would
    // need some 3.2e31 samples, far above 2^31.
    constexpr const char *shorter = "the kernel is shorter than one repetition time";
    constexpr const char *tooMany = "the kernel would need 2^31 samples or more";
    expectNotices({
        {{{Parameter::Tr, 40}}, shorter},
        {{{Parameter::Tr, 40}, {Parameter::KernelLength, 39.9f}}, shorter},
        {{{Parameter::KernelLength, 0}}, "the kernel length is 0"},
        {{{Parameter::KernelLength, -0.0f}, {Parameter::Tr, -2}}, "the kernel length is 0"},
        {{{Parameter::Tr, 1e-30f}}, tooMany},
        {{{Parameter::Tr, 0}}, "the repetition time is 0"},
        {{{Parameter::Tr, -0.0f}}, "the repetition time is 0"},
        {{{Parameter::Tr, -0.0f}, {Parameter::KernelLength, -32}}, "the repetition time is 0"},
        {{{Parameter::KernelLength, kInf}}, tooMany},
        {{{Parameter::Tr, kNaN}}, "the repetition time is not a number"},
        {{{Parameter::KernelLength, kNaN}}, "the kernel length is not a number"},
        {{{Parameter::Tr, kNaN}, {Parameter::KernelLength, kNaN}},
         "the kernel length and the repetition time are not numbers"},
        {{{Parameter::Tr, 0}, {Parameter::KernelLength, 0}}, "the kernel length and the repetition time are both 0"},
        {{{Parameter::Tr, kInf}, {Parameter::KernelLength, kInf}},
         "the kernel length and the repetition time are both infinite"},
        {{{Parameter::Tr, -2}}, "the kernel length and the repetition time have opposite signs"},
        {{{Parameter::KernelLength, -kInf}}, "the kernel length and the repetition time have opposite signs"},
    });
}

TEST(SamplingNotice, NamesTheParameterThatMakesValuesNotNumbers) {
    // The value is written without a NaN's sign, so -NaN reads as nan, and the finite delay
    // carries its unit.
    expectNotices({
        {{{Parameter::ResponseDispersion, 0}}, "some values are not numbers: a response dispersion of 0"},
        {{{Parameter::UndershootDispersion, -1}}, "some values are not numbers: an undershoot dispersion of -1"},
        {{{Parameter::Onset, kInf}}, "some values are not numbers: an onset of inf"},
        {{{Parameter::Onset, -kNaN}}, "some values are not numbers: an onset of nan"},
        {{{Parameter::ResponseDelay, 1e6f}}, "some values are not numbers: a response delay of 1e+06 s"},
        {{{Parameter::Ratio, kNaN}}, "some values are not numbers: a ratio of nan"},
        // Either parameter alone would still give NaN: none is named.
        {{{Parameter::ResponseDelay, kNaN}, {Parameter::ResponseDispersion, 0}}, "some values are not numbers"},
    });
}

TEST(SamplingNotice, TellsWhyEverySampleIsZero) {
    // With the defaults, samples lie 2 s apart from 0 to 30 s; an onset of 30 s therefore meets
    // the last one, where the response is still 0, although the kernel runs to 32 s.
    constexpr const char *pastTheEnd = "every sample is zero: the onset is at or past the kernel's last sample";
    expectNotices({
        {{{Parameter::Onset, 20}, {Parameter::KernelLength, 20}}, pastTheEnd},
        {{{Parameter::Onset, 30}}, pastTheEnd},  // the last sample lies at 30 s
        {{{Parameter::Tr, 32}}, pastTheEnd},     // one sample, at the onset
        {{{Parameter::Onset, 1e30f}}, pastTheEnd},
        {{{Parameter::Tr, -2}, {Parameter::KernelLength, -32}}, pastTheEnd},  // every sample at or before 0 s
        {{{Parameter::ResponseDelay, 0}, {Parameter::Ratio, kInf}},
         "every sample is zero: the curves vanish at every sampled time"},
    });
}

} // namespace

#include "document/HrfDocument.h"
#include "model/HrfDerivatives.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A document with a recorder of every notification it sends.
class DocumentModelTest : public ::testing::Test {
protected:
    DocumentModelTest() {
        document.addObserver([this](unsigned changes) { notified.push_back(changes); });
    }

    // The samples the document holds are those of its model, bit for bit.
    void expectSamplesOfModel() {
        const std::vector<ResponseSample> expected = document.model().calculateHRF();
        const std::vector<ResponseSample> &held = document.samples();
        ASSERT_EQ(held.size(), expected.size());
        for (std::size_t i = 0; i < held.size(); ++i) {
            EXPECT_TRUE(sameOrBothNaN(held[i].time, expected[i].time)) << i;
            EXPECT_TRUE(sameOrBothNaN(held[i].hrf, expected[i].hrf)) << i;
            EXPECT_TRUE(sameOrBothNaN(held[i].response, expected[i].response)) << i;
            EXPECT_TRUE(sameOrBothNaN(held[i].undershoot, expected[i].undershoot)) << i;
        }
    }

    HrfDocument document;
    std::vector<unsigned> notified;
};

TEST_F(DocumentModelTest, StartsAtTheDefaultsWithEverythingShownAndNothingElse) {
    EXPECT_TRUE(sameParameters(document.model(), HRF()));
    EXPECT_EQ(document.visibility(), CurveVisibility{});
    EXPECT_TRUE(document.visibility().response && document.visibility().undershoot && document.visibility().hrf);
    EXPECT_EQ(document.visibility().samples, SampleStyle::Lines);
    for (ViewOption option : {ViewOption::Continuous, ViewOption::TimeDerivative, ViewOption::DispersionDerivative,
                              ViewOption::MarkSample})
        EXPECT_FALSE(document.option(option));
    EXPECT_TRUE(document.pins().empty());
    EXPECT_FALSE(document.readout());
    EXPECT_EQ(document.samples().size(), 16u);
    EXPECT_TRUE(notified.empty());
}

// Every parameter edit is kept bit for bit, notifies once, and the samples
// follow it; an edit that keeps every bit still notifies, so the controls
// that sent it are rewritten.
TEST_F(DocumentModelTest, ParameterEditsKeepEveryBitAndTheSamplesFollow) {
    expectSamplesOfModel();
    const float values[] = {0.5f, -0.0f, 0.0f, kNaN, std::numeric_limits<float>::infinity(), 7.25f};
    for (const ParameterInfo &row : kParameters) {
        for (float value : values) {
            SCOPED_TRACE(row.key);
            notified.clear();
            document.setParameter(row.id, value);
            EXPECT_TRUE(sameBits(document.model().get(row.id), value));
            EXPECT_EQ(notified, std::vector<unsigned>{HrfDocument::Parameters});
            expectSamplesOfModel();
        }
        document.resetParameters();
    }
    notified.clear();
    document.setParameter(Parameter::Tr, 2.0f);  // the value it holds
    EXPECT_EQ(notified, std::vector<unsigned>{HrfDocument::Parameters});
}

TEST_F(DocumentModelTest, SetParametersAndResetWriteAllEight) {
    HRF other;
    for (const ParameterInfo &row : kParameters) other.set(row.id, row.defaultValue * 0.5f + 1.0f);
    other.set(Parameter::Onset, -0.0f);
    document.setParameters(other);
    EXPECT_TRUE(sameParameters(document.model(), other));
    expectSamplesOfModel();
    document.resetParameters();
    EXPECT_TRUE(sameParameters(document.model(), HRF()));
    expectSamplesOfModel();
    EXPECT_EQ(notified, (std::vector<unsigned>{HrfDocument::Parameters, HrfDocument::Parameters}));
}

TEST_F(DocumentModelTest, DerivativesAreThoseOfTheModelLinedUpWithTheSamples) {
    document.setParameter(Parameter::ResponseDelay, 5.5f);
    const SampledDerivatives expected = sampledDerivatives(document.model());
    ASSERT_EQ(document.timeDerivative().size(), document.samples().size());
    ASSERT_EQ(document.dispersionDerivative().size(), document.samples().size());
    for (std::size_t i = 0; i < expected.time.size(); ++i) {
        EXPECT_TRUE(sameOrBothNaN(document.timeDerivative()[i], expected.time[i])) << i;
        EXPECT_TRUE(sameOrBothNaN(document.dispersionDerivative()[i], expected.dispersion[i])) << i;
    }
    // A new kernel length gives a new list; the derivatives follow it.
    document.setParameter(Parameter::KernelLength, 20.0f);
    EXPECT_EQ(document.timeDerivative().size(), 10u);
    EXPECT_EQ(document.samples().size(), 10u);
}

TEST_F(DocumentModelTest, VisibilityAndOptionsNotifyWhatChanged) {
    CurveVisibility shown;
    shown.undershoot = false;
    shown.samples = SampleStyle::Dots;
    document.setVisibility(shown);
    EXPECT_EQ(document.visibility(), shown);
    document.setOption(ViewOption::MarkSample, true);
    EXPECT_TRUE(document.option(ViewOption::MarkSample));
    EXPECT_FALSE(document.option(ViewOption::Continuous));
    EXPECT_EQ(notified, (std::vector<unsigned>{HrfDocument::Visibility, HrfDocument::Options}));
}

TEST_F(DocumentModelTest, PinsUpToTheLimitEachACopyOfItsHrf) {
    for (std::size_t i = 0; i < HrfDocument::kMaxPins; ++i) {
        document.setParameter(Parameter::Ratio, static_cast<float>(i + 2));
        ASSERT_TRUE(document.pinCurrent());
    }
    EXPECT_FALSE(document.pinCurrent());
    EXPECT_FALSE(document.addPin(Pin{}));
    ASSERT_EQ(document.pins().size(), HrfDocument::kMaxPins);

    const Pin &last = document.pins().back();
    ASSERT_TRUE(last.model);
    EXPECT_TRUE(sameParameters(*last.model, document.model()));
    ASSERT_EQ(last.values.size(), document.samples().size());
    for (std::size_t i = 0; i < last.values.size(); ++i) {
        EXPECT_TRUE(sameBits(last.times[i], document.samples()[i].time));
        EXPECT_TRUE(sameBits(last.values[i], document.samples()[i].hrf));
    }
    // Later edits leave the pins as they were taken.
    document.setParameter(Parameter::Ratio, 100.0f);
    EXPECT_TRUE(sameBits(document.pins().back().model->responseUndershootRatio(), 5.0f));

    notified.clear();
    document.removePin(HrfDocument::kMaxPins);  // out of range
    EXPECT_TRUE(notified.empty());
    document.removePin(0);
    EXPECT_TRUE(sameBits(document.pins().front().model->responseUndershootRatio(), 3.0f));
    document.clearPins();
    EXPECT_TRUE(document.pins().empty());
    document.clearPins();  // nothing to clear
    EXPECT_EQ(notified, (std::vector<unsigned>{HrfDocument::Pins, HrfDocument::Pins}));
}

// A list that gets shorter lets its storage go: a view of ten samples does
// not keep the megabytes of the long list before it. One of the same length
// is rewritten where it lies.
TEST_F(DocumentModelTest, TheSampleListHoldsNoMoreThanItsSamples) {
    document.setParameter(Parameter::Tr, 0.0001f);
    const std::size_t longSize = document.samples().size();
    ASSERT_GT(longSize, 100000u);
    const ResponseSample *storage = document.samples().data();
    document.setParameter(Parameter::Ratio, 3.0f);
    EXPECT_EQ(document.samples().data(), storage);
    expectSamplesOfModel();
    document.setParameter(Parameter::Tr, 2.0f);
    EXPECT_EQ(document.samples().size(), 16u);
    EXPECT_LT(document.samples().capacity(), longSize);
    expectSamplesOfModel();
}

// Pins whose times are the same bit for bit hold one list of them; a pin at
// another repetition time holds its own, and each pin's times stay its
// samples' when the one it shared with is removed.
TEST_F(DocumentModelTest, PinsWithTheSameTimesShareThem) {
    auto expectTimesOfSamples = [](const Pin &pin) {
        const std::vector<ResponseSample> samples = pin.model->calculateHRF();
        ASSERT_EQ(pin.times.size(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_TRUE(sameBits(pin.times[i], samples[i].time)) << i;
    };
    ASSERT_TRUE(document.pinCurrent());
    document.setParameter(Parameter::Ratio, 3.0f);
    ASSERT_TRUE(document.pinCurrent());
    document.setParameter(Parameter::Tr, 1.5f);
    ASSERT_TRUE(document.pinCurrent());
    const std::vector<Pin> &pins = document.pins();
    EXPECT_TRUE(pins[1].times.shares(pins[0].times));
    EXPECT_FALSE(pins[2].times.shares(pins[0].times));
    for (const Pin &pin : pins) expectTimesOfSamples(pin);

    // Points from a file at the same times share them too.
    Pin read;
    read.label = "curve.csv";
    read.times = SharedFloats(std::vector<float>(pins[0].times.begin(), pins[0].times.end()));
    read.values.assign(read.times.size(), 1.0f);
    ASSERT_TRUE(document.addPin(std::move(read)));
    EXPECT_TRUE(document.pins()[3].times.shares(document.pins()[0].times));

    document.removePin(0);
    expectTimesOfSamples(document.pins()[0]);
    EXPECT_TRUE(document.pins()[0].times.shares(document.pins()[2].times));
}

TEST_F(DocumentModelTest, TheReadoutHoldsASampleOfTheListOnly) {
    document.showReadout(15, ReadoutSource::Keyboard);
    ASSERT_TRUE(document.readout());
    EXPECT_EQ(*document.readout(), (ReadoutSample{15, ReadoutSource::Keyboard}));
    document.showReadout(16, ReadoutSource::Pointer);  // past the last sample
    EXPECT_EQ(*document.readout(), (ReadoutSample{15, ReadoutSource::Keyboard}));
    document.showReadout(3, ReadoutSource::Pointer);
    EXPECT_EQ(*document.readout(), (ReadoutSample{3, ReadoutSource::Pointer}));
    document.hideReadout();
    EXPECT_FALSE(document.readout());
    EXPECT_EQ(notified, (std::vector<unsigned>{HrfDocument::Readout, HrfDocument::Readout, HrfDocument::Readout}));
}

// Observers are called in order; one may remove itself or a later one while
// it is called, and a removed observer is never called again.
TEST_F(DocumentModelTest, ObserversMayRemoveObserversWhileCalled) {
    std::vector<int> calls;
    HrfDocument::ObserverId second = 0;
    HrfDocument::ObserverId first = 0;
    first = document.addObserver([&](unsigned) {
        calls.push_back(1);
        document.removeObserver(first);
        document.removeObserver(second);
    });
    second = document.addObserver([&](unsigned) { calls.push_back(2); });
    document.addObserver([&](unsigned) { calls.push_back(3); });
    document.setOption(ViewOption::Continuous, true);
    document.setOption(ViewOption::Continuous, false);
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 3}));
    EXPECT_EQ(notified.size(), 2u);  // the fixture's own observer, added first
}

} // namespace

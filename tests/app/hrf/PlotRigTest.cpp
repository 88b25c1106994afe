/*
 * Checks that a plot rig which has been used and then restarted matches one just built. Each entry
 * of a table disturbs a rig in its own way, and a draw and a pointer move then leave a chosen
 * sample and read-out text behind. The rig is restarted at another size and compared with a new
 * rig of that size, first at rest and then after both get the same pointer move. The comparison
 * itself draws both views, so both have been drawn before that second move.
 */
#include "support/FloatBits.h"
#include "model/Parameter.h"
#include "support/PlotRig.h"
#include "support/RecordingSurface.h"

#include <gtest/gtest.h>

#include <limits>

namespace {


// What a rig shows and draws, for comparing two rigs.
void expectSameRig(PlotRig &a, PlotRig &b) {
    for (std::size_t row = 0; row < kParameterCount; ++row) {
        const Parameter id = kParameters[row].id;
        // Under == a NaN differs even from itself and -0 equals 0, so values are compared by their
        // bits.
        EXPECT_TRUE(sameBits(a.view.model().get(id), b.view.model().get(id))) << kParameters[row].key;
        EXPECT_TRUE(sameBits(a.fields[row].floatValue(), b.fields[row].floatValue())) << kParameters[row].key;
        EXPECT_TRUE(sameBits(a.steppers[row].floatValue(), b.steppers[row].floatValue())) << kParameters[row].key;
    }
    const CheckBox PlotRig::*const boxes[] = {&PlotRig::linesEnable, &PlotRig::responseEnable,
                                              &PlotRig::undershootEnable, &PlotRig::hrfEnable};
    for (auto box : boxes) EXPECT_EQ((a.*box).state(), (b.*box).state());
    const ReadoutField PlotRig::*const readouts[] = {&PlotRig::timeCoord, &PlotRig::hrfCoord,
                                                     &PlotRig::responseCoord, &PlotRig::undershootCoord};
    for (auto field : readouts) {
        EXPECT_EQ((a.*field).stringValue(), (b.*field).stringValue());
        EXPECT_EQ((a.*field).textColor(), (b.*field).textColor());
        EXPECT_EQ((a.*field).isShown(), (b.*field).isShown());
    }
    EXPECT_EQ(a.view.readoutSample(), b.view.readoutSample());
    for (const PlotRig::ViewOption &option : PlotRig::kViewOptions)
        EXPECT_EQ((a.view.*option.isOn)(), (b.view.*option.isOn)());
    EXPECT_EQ(a.view.document().pins().size(), b.view.document().pins().size());

    RecordingSurface drawnA, drawnB;
    a.view.drawRect(drawnA);
    b.view.drawRect(drawnB);
    // The loop indexes both lists by the first one's size, so a difference in length has to stop
    // here. The assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(drawnA.calls().size(), drawnB.calls().size());
    for (std::size_t i = 0; i < drawnA.calls().size(); ++i) {
        const RecordingSurface::Call &x = drawnA.calls()[i];
        const RecordingSurface::Call &y = drawnB.calls()[i];
        EXPECT_TRUE(x.op == y.op && x.color == y.color && x.rect == y.rect && x.from == y.from && x.to == y.to &&
                    x.text == y.text)
            << "call " << i;
    }
}

// The view fuzz target runs every input on one restarted rig; what it finds
// must replay on a new one. So a used rig, restarted, is a new rig: before and
// after the same pointer movement, whatever the use left behind.
TEST(PlotRigTest, ARestartedRigIsANewRig) {
    struct Use {
        const char *name;
        void (*apply)(PlotRig &rig);
    };
    const Use uses[] = {
        {"parameters, boxes and the read-out",
         [](PlotRig &rig) {
             rig.set(Parameter::Tr, 0.5f);
             rig.set(Parameter::Onset, std::numeric_limits<float>::quiet_NaN());
             rig.hrfEnable.setState(CheckBox::kMixed);
             rig.linesEnable.setState(CheckBox::kOff);
         }},
        {"every optional layer, a sample marked",
         [](PlotRig &rig) {
             for (const PlotRig::ViewOption &option : PlotRig::kViewOptions) (rig.view.*option.set)(true);
         }},
        {"pins up to the limit, from other parameters",
         [](PlotRig &rig) {
             for (std::size_t i = 0; i < HrfDocument::kMaxPins; ++i) {
                 // The ratios run 2, 3, 4 and so on, so each pin is taken from a different curve.
                 rig.set(Parameter::Ratio, static_cast<float>(i + 2));
                 ASSERT_TRUE(rig.view.document().pinCurrent());
             }
         }},
    };
    for (const Use &use : uses) {
        SCOPED_TRACE(use.name);
        PlotRig used(450, 250);
        use.apply(used);
        RecordingSurface ignored;
        used.view.drawRect(ignored);
        used.view.mouseMoved({100.0f, 100.0f});
        // Without text and a sample left over, the restart would have nothing to clear and the
        // comparison would prove less.
        ASSERT_FALSE(used.timeCoord.stringValue().isEmpty());
        ASSERT_TRUE(used.view.readoutSample());

        // The size changes from 450 by 250, so a restart that kept the old size would show in the
        // drawn calls.
        used.restart(300, 200);
        PlotRig fresh(300, 200);
        expectSameRig(used, fresh);

        used.view.mouseMoved({120.0f, 80.0f});
        fresh.view.mouseMoved({120.0f, 80.0f});
        expectSameRig(used, fresh);
    }
}

} // namespace

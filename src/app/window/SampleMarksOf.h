#pragma once

#include "document/DocumentState.h"
#include "plot/PlotScene.h"

// How a plot marks its samples for the Lines box's state: lines, dots, or
// none. The HRF plot and the Design view mark theirs alike.
constexpr SampleMarks sampleMarksOf(SampleStyle style) {
    switch (style) {
    case SampleStyle::Lines:
        return SampleMarks::Lines;
    case SampleStyle::Dots:
        return SampleMarks::Dots;
    case SampleStyle::Hidden:
        break;
    }
    return SampleMarks::None;
}

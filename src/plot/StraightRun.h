#pragma once

#include "plot/Surface.h"

// The straight segments from a fixed start that pass within a tolerance of
// every point of a run, for drawing a curve sampled at every pixel column as
// few segments. The run's points move ahead: each lies to the right of the
// start and of the point before it. A segment qualifies when, at each point's
// x, it lies within the tolerance above or below the point; its slope must then
// lie between two bounds, narrowed by each point as it is added, so asking
// whether a segment to a new end qualifies takes a few multiplications, where
// measuring each point's distance again would take time in proportion to the
// run's length. The bounds are kept as fractions, so that no division is needed.
//
// The distance is measured upright because that needs no square root or
// angle, and an upright distance is never smaller than the distance to the
// segment: an admitted segment never passes farther than the tolerance from a
// point of the run (up to rounding in double precision). A point that does not
// move ahead, or is not a number, empties the run, and then no end is admitted:
// the run ends earlier than it must, never later.
class StraightRun {
public:
    // Whether the segment from start to end, with end to the right of every
    // point added, passes within the tolerance of each of them. A run with no
    // points admits every end.
    bool admits(ViewPoint start, ViewPoint end) const;

    // Narrows the slopes to those passing within tolerance (> 0) of point.
    void add(ViewPoint start, ViewPoint point, float tolerance);

private:
    bool started_ = false;
    bool empty_ = false;
    // How far right of the start the last point lies.
    double lastX_ = 0.0;
    // The least and greatest slopes that pass near every point, as rise over
    // run (a run > 0).
    double lowRise_ = 0.0, lowRun_ = 1.0, highRise_ = 0.0, highRun_ = 1.0;
};

// Inline: a curve across a 4K screen asks these 10,000 times a redraw.

inline bool StraightRun::admits(ViewPoint start, ViewPoint end) const {
    if (!started_) return true;
    if (empty_) return false;
    const double ex = double(end.x) - start.x, ey = double(end.y) - start.y;
    // Every run is positive, so ey / ex ≥ rise / run is ey × run ≥ rise × ex.
    return ex > lastX_ && ey * lowRun_ >= lowRise_ * ex && ey * highRun_ <= highRise_ * ex;
}

inline void StraightRun::add(ViewPoint start, ViewPoint point, float tolerance) {
    const double px = double(point.x) - start.x, py = double(point.y) - start.y;
    const bool first = !started_;
    started_ = true;
    // Also false for a point that is not a number.
    if (!(px > lastX_)) empty_ = true;
    if (empty_) return;
    lastX_ = px;
    const double low = py - tolerance, high = py + tolerance;
    if (!(low <= high)) {
        empty_ = true;
        return;
    }
    // The slopes low / px and high / px bound those passing near this point.
    if (first || low * lowRun_ > lowRise_ * px) lowRise_ = low, lowRun_ = px;
    if (first || high * highRun_ < highRise_ * px) highRise_ = high, highRun_ = px;
    if (!(lowRise_ * highRun_ <= highRise_ * lowRun_)) empty_ = true;
}

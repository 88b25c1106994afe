#pragma once

#include "Surface.h"

// The straight segments from a fixed start that pass within a tolerance of
// every point of a run, for drawing a densely sampled curve as few segments
// (Zhao and Saalfeld's sleeve). The directions from the start that qualify
// lie between two bounds, narrowed by each point as it is added, so asking
// whether a segment to a new end still passes near all of them takes constant
// time, where measuring each point's distance again would take time in
// proportion to the run's length.
//
// "Near" is measured to the segment's line. The bounds always describe less
// than a half-turn: a point that lies behind the start, or one that leaves no
// direction passing near every point, empties the run, and then no end is
// admitted. That makes a run end earlier than it must in such cases, never
// later: an admitted segment never passes farther than the tolerance from a
// point of the run (up to rounding in double precision).
class StraightRun {
public:
    // Whether the segment from start to end passes within the tolerance of
    // every point added since the run began. An end at the start is admitted
    // when every point lies within the tolerance of the start.
    bool admits(ViewPoint start, ViewPoint end) const;

    // Narrows the directions to those passing within tolerance (> 0) of point.
    void add(ViewPoint start, ViewPoint point, float tolerance);

private:
    bool bounded_ = false;
    bool empty_ = false;
    bool allNearStart_ = true;
    // The clockwise and counter-clockwise bounds, as unit vectors.
    double lowerX_ = 0.0, lowerY_ = 0.0, upperX_ = 0.0, upperY_ = 0.0;
};

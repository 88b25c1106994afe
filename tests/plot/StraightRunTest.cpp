#include "plot/StraightRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr float kTolerance = 0.05f;

// The distance from p to the segment from start to end.
double distanceToSegment(ViewPoint start, ViewPoint end, ViewPoint p) {
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    const double px = double(p.x) - start.x, py = double(p.y) - start.y;
    const double squared = dx * dx + dy * dy;
    const double t = squared > 0 ? std::clamp((px * dx + py * dy) / squared, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * dx, py - t * dy);
}

// How far p lies above or below the line from start through end, at p's x.
double uprightDistance(ViewPoint start, ViewPoint end, ViewPoint p) {
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    return std::abs(double(p.y) - start.y - dy / dx * (double(p.x) - start.x));
}

// Runs of points of several kinds, from a seed: a smooth curve sampled every
// column (what the plot feeds it), a steep one, a noisy line, a zigzag, and a
// wander that turns back on itself.
std::vector<ViewPoint> run(int kind, std::mt19937 &random) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<ViewPoint> points;
    const float phase = unit(random), scale = 20.0f * (1.0f + unit(random));
    ViewPoint p{0, 0};
    for (int i = 1; i <= 40; ++i) {
        switch (kind) {
        case 0: p = {float(i), scale * std::sin(phase + 0.02f * float(i))}; break;
        case 1: p = {float(i), 8.0f * float(i) + 0.5f * std::sin(phase + 0.1f * float(i))}; break;
        case 2: p = {float(i), 0.5f * float(i) + 0.04f * unit(random)}; break;
        case 3: p = {float(i), (i % 2 ? 0.03f : -0.03f) + 0.2f * float(i)}; break;
        default: p = {p.x + 3 * unit(random), p.y + 3 * unit(random)}; break;
        }
        points.push_back(p);
    }
    return points;
}

constexpr int kWander = 4;

// What may be admitted: a segment that passes within the tolerance of every
// point of the run (the contract). What must be, for points that move ahead
// and an end beyond them: every segment within the tolerance of each point
// above or below it, except on the border where rounding decides.
TEST(StraightRun, AdmitsExactlyTheSegmentsThatPassNearEveryPointUpright) {
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int admitted = 0, refused = 0;
    for (int trial = 0; trial < 500; ++trial) {
        const int kind = trial % 5;
        const ViewPoint start{0, 0};
        const std::vector<ViewPoint> points = run(kind, random);
        StraightRun straight;
        std::vector<ViewPoint> sofar;
        for (const ViewPoint &next : points) {
            // Ends near the next point and anywhere.
            for (const ViewPoint end : {next, ViewPoint{next.x, next.y + 0.05f * unit(random)},
                                        ViewPoint{next.x + 5 * unit(random), next.y + 5 * unit(random)}}) {
                const bool admits = straight.admits(start, end);
                const bool beyond = std::all_of(sofar.begin(), sofar.end(), [&](ViewPoint p) { return end.x > p.x; });
                if (admits) {
                    ++admitted;
                    for (const ViewPoint &p : sofar)
                        EXPECT_LE(distanceToSegment(start, end, p), kTolerance + 1e-9) << "kind " << kind;
                } else {
                    ++refused;
                    if (kind != kWander && beyond && end.x > 0 && !sofar.empty()) {
                        double farthest = 0;
                        for (const ViewPoint &p : sofar) farthest = std::max(farthest, uprightDistance(start, end, p));
                        EXPECT_GT(farthest, kTolerance - 1e-6) << "kind " << kind << " trial " << trial;
                    }
                }
            }
            straight.add(start, next, kTolerance);
            sofar.push_back(next);
        }
    }
    EXPECT_GT(admitted, 1000);
    EXPECT_GT(refused, 1000);
}

TEST(StraightRun, EdgeCases) {
    const ViewPoint start{10, 10};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    StraightRun empty;
    EXPECT_TRUE(empty.admits(start, {20, 30})) << "no point, no constraint";
    EXPECT_TRUE(empty.admits(start, start));

    StraightRun close;
    close.add(start, {10.01f, 10.02f}, kTolerance);
    EXPECT_TRUE(close.admits(start, {30, 10})) << "a point within the tolerance of the start is near any such segment";
    EXPECT_FALSE(close.admits(start, {10.01f, 10.02f})) << "an end must lie beyond every point";
    EXPECT_FALSE(close.admits(start, {0, 0}));

    struct Refused {
        const char *why;
        std::vector<ViewPoint> points;
        ViewPoint end;
    };
    const Refused cases[] = {
        {"a point behind the start", {{20, 10}, {0, 10}}, {30, 10}},
        {"a point above the start", {{10, 20}}, {30, 10}},
        {"a point that turns back", {{20, 10}, {15, 10}}, {30, 10}},
        {"a point that is not a number", {{nan, 10}}, {20, 10}},
        {"a value that is not a number", {{20, nan}}, {30, 10}},
        {"an infinite value", {{20, std::numeric_limits<float>::infinity()}}, {30, 10}},
        {"no slope passes near both", {{20, 10}, {20.5f, 20}}, {30, 30}},
        {"no slope passes near both", {{20, 10}, {30, 20}}, {40, 10}},
    };
    for (const Refused &c : cases) {
        StraightRun straight;
        for (const ViewPoint &p : c.points) straight.add(start, p, kTolerance);
        EXPECT_FALSE(straight.admits(start, c.end)) << c.why;
        EXPECT_FALSE(straight.admits(start, {1e6f, 10})) << c.why << ": the run admits nothing any more";
    }
    StraightRun one;
    one.add(start, {20, 10}, kTolerance);
    EXPECT_FALSE(one.admits(start, {20, 10})) << "an end must lie beyond the last point, not above it";
    EXPECT_TRUE(one.admits(start, {1e6f, 10}));

    // Coordinates as far out as floats go do not overflow the bounds.
    StraightRun far;
    far.add({0, 0}, {1e38f, 1e38f}, kTolerance);
    EXPECT_TRUE(far.admits({0, 0}, {3e38f, 3e38f}));
    EXPECT_FALSE(far.admits({0, 0}, {3e38f, 0}));
}

} // namespace

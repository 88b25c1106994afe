#include "StraightRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr float kTolerance = 0.05f;

double distanceToLine(ViewPoint start, ViewPoint end, ViewPoint p) {
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    const double px = double(p.x) - start.x, py = double(p.y) - start.y;
    const double length = std::hypot(dx, dy);
    return length > 0 ? std::abs(px * dy - py * dx) / length : std::hypot(px, py);
}

bool allNear(ViewPoint start, ViewPoint end, const std::vector<ViewPoint> &run, double tolerance) {
    for (const ViewPoint &p : run)
        if (!(distanceToLine(start, end, p) <= tolerance)) return false;
    return true;
}

// Runs of points of several kinds, from a seed: a smooth curve sampled every
// column (what the plot feeds it), a noisy one, a zigzag, and a wander that
// turns back on itself.
std::vector<ViewPoint> run(int kind, std::mt19937 &random) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<ViewPoint> points;
    const float phase = unit(random), scale = 20.0f * (1.0f + unit(random));
    ViewPoint p{0, 0};
    for (int i = 1; i <= 40; ++i) {
        switch (kind) {
        case 0: p = {float(i), scale * std::sin(phase + 0.02f * float(i))}; break;
        case 1: p = {float(i), 0.5f * float(i) + 0.04f * unit(random)}; break;
        case 2: p = {float(i), (i % 2 ? 0.03f : -0.03f) + 0.2f * float(i)}; break;
        default: p = {p.x + 3 * unit(random), p.y + 3 * unit(random)}; break;
        }
        points.push_back(p);
    }
    return points;
}

// What may be admitted: a segment that passes within the tolerance of every
// point of the run (the contract). What must be: for points that move ahead,
// every segment that does, except on the border where rounding decides.
TEST(StraightRun, AdmitsExactlyTheSegmentsThatPassNearEveryPoint) {
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int admitted = 0, refused = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int kind = trial % 4;
        const ViewPoint start{0, 0};
        const std::vector<ViewPoint> points = run(kind, random);
        StraightRun straight;
        std::vector<ViewPoint> sofar;
        for (const ViewPoint &next : points) {
            // Ends near the next point and anywhere.
            for (const ViewPoint end : {next, ViewPoint{next.x, next.y + 0.05f * unit(random)},
                                        ViewPoint{next.x + 5 * unit(random), next.y + 5 * unit(random)}}) {
                const bool admits = straight.admits(start, end);
                if (admits) {
                    EXPECT_TRUE(allNear(start, end, sofar, kTolerance + 1e-9)) << "kind " << kind << " trial " << trial;
                    ++admitted;
                } else {
                    ++refused;
                    if (kind != 3 && end.x > 0) {
                        EXPECT_FALSE(allNear(start, end, sofar, kTolerance - 1e-6)) << "kind " << kind << " trial " << trial;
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
    StraightRun empty;
    EXPECT_TRUE(empty.admits(start, {20, 30})) << "no point, no constraint";
    EXPECT_TRUE(empty.admits(start, start));

    StraightRun close;
    close.add(start, {10.01f, 10.02f}, kTolerance);
    EXPECT_TRUE(close.admits(start, {0, 0})) << "a point within the tolerance of the start is near every segment";
    EXPECT_TRUE(close.admits(start, start));

    StraightRun behind;
    behind.add(start, {20, 10}, kTolerance);
    behind.add(start, {0, 10}, kTolerance);
    EXPECT_FALSE(behind.admits(start, {30, 10})) << "a point behind the start ends the run";
    EXPECT_FALSE(behind.admits(start, {-30, 10}));
    EXPECT_FALSE(behind.admits(start, start));

    StraightRun notANumber;
    notANumber.add(start, {std::numeric_limits<float>::quiet_NaN(), 10}, kTolerance);
    EXPECT_FALSE(notANumber.admits(start, {20, 10}));

    StraightRun corner;
    corner.add(start, {20, 10}, kTolerance);
    corner.add(start, {20, 20}, kTolerance);
    EXPECT_FALSE(corner.admits(start, {30, 30})) << "no direction passes near both";
    EXPECT_FALSE(corner.admits(start, {30, 10}));
}

} // namespace

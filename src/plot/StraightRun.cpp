#include "StraightRun.h"

#include <cmath>

namespace {

// Positive when b is counter-clockwise of a (less than a half-turn away).
double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

} // namespace

bool StraightRun::admits(ViewPoint start, ViewPoint end) const {
    const double ex = double(end.x) - start.x, ey = double(end.y) - start.y;
    if (ex == 0.0 && ey == 0.0) return allNearStart_;
    if (empty_) return false;
    if (!bounded_) return true;
    // Counter-clockwise of the lower bound, clockwise of the upper, and on
    // their side of the start.
    return cross(lowerX_, lowerY_, ex, ey) >= 0.0 && cross(ex, ey, upperX_, upperY_) >= 0.0 &&
           ex * (lowerX_ + upperX_) + ey * (lowerY_ + upperY_) > 0.0;
}

void StraightRun::add(ViewPoint start, ViewPoint point, float tolerance) {
    const double px = double(point.x) - start.x, py = double(point.y) - start.y;
    // View coordinates are floats: their squares cannot overflow a double.
    const double distance = std::sqrt(px * px + py * py);
    if (!(distance > tolerance)) {
        // Every segment from the start passes near it; a point that is not a
        // number passes near none.
        if (!(distance <= tolerance)) empty_ = true;
        return;
    }
    allNearStart_ = false;
    if (empty_) return;
    if (bounded_ && px * (lowerX_ + upperX_) + py * (lowerY_ + upperY_) <= 0.0) {
        empty_ = true;
        return;
    }
    // The two tangents from the start to the circle of the tolerance's radius
    // around the point: its direction turned either way by the angle a with
    // sin a = tolerance / distance.
    const double inverse = 1.0 / distance, ux = px * inverse, uy = py * inverse;
    const double sine = tolerance * inverse, cosine = std::sqrt(1.0 - sine * sine);
    const double lowerX = ux * cosine + uy * sine, lowerY = uy * cosine - ux * sine;
    const double upperX = ux * cosine - uy * sine, upperY = uy * cosine + ux * sine;
    if (!bounded_) {
        lowerX_ = lowerX, lowerY_ = lowerY, upperX_ = upperX, upperY_ = upperY;
        bounded_ = true;
        return;
    }
    if (cross(lowerX_, lowerY_, lowerX, lowerY) > 0.0) lowerX_ = lowerX, lowerY_ = lowerY;
    if (cross(upperX, upperY, upperX_, upperY_) > 0.0) upperX_ = upperX, upperY_ = upperY;
    if (cross(lowerX_, lowerY_, upperX_, upperY_) < 0.0) empty_ = true;
}

#include "StraightRun.h"

bool StraightRun::admits(ViewPoint start, ViewPoint end) const {
    if (!started_) return true;
    if (empty_) return false;
    const double ex = double(end.x) - start.x, ey = double(end.y) - start.y;
    // Every run is positive, so ey / ex ≥ rise / run is ey × run ≥ rise × ex.
    return ex > lastX_ && ey * lowRun_ >= lowRise_ * ex && ey * highRun_ <= highRise_ * ex;
}

void StraightRun::add(ViewPoint start, ViewPoint point, float tolerance) {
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

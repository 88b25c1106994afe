#include "model/Refinement.h"

#include <cmath>

namespace {

// 1 / φ and 1 − 1 / φ: the interior points' places in a golden-section bracket.
constexpr double kInverseGoldenRatio = 0.6180339887498949;
constexpr double kGoldenComplement = 1.0 - kInverseGoldenRatio;
// Enough halvings or golden steps to shrink any finite double bracket to
// neighbouring doubles; a guard against a loop that cannot end.
constexpr int kMaxBisections = 2200;
constexpr int kMaxGoldenSteps = 1600;

} // namespace

double goldenSectionMaximum(const std::function<double(double)> &f, double a, double b) {
    double left = a + kGoldenComplement * (b - a);
    double right = a + kInverseGoldenRatio * (b - a);
    double atLeft = f(left);
    double atRight = f(right);
    for (int step = 0; step < kMaxGoldenSteps; ++step) {
        // Keep the half that holds the larger interior value; a NaN counts as lower.
        if (atLeft >= atRight || std::isnan(atRight)) {
            b = right;
            right = left;
            atRight = atLeft;
            left = a + kGoldenComplement * (b - a);
            if (!(left > a && left < right)) break;
            atLeft = f(left);
        } else {
            a = left;
            left = right;
            atLeft = atRight;
            right = a + kInverseGoldenRatio * (b - a);
            if (!(right < b && right > left)) break;
            atRight = f(right);
        }
    }
    return atLeft >= atRight || std::isnan(atRight) ? left : right;
}

double bisectBoundary(const std::function<bool(double)> &isPast, double a, bool pastAtA, double b) {
    for (int step = 0; step < kMaxBisections; ++step) {
        const double middle = a + (b - a) / 2.0;
        if (!(middle > a && middle < b)) break;
        if (isPast(middle) == pastAtA) {
            a = middle;
        } else {
            b = middle;
        }
    }
    return a + (b - a) / 2.0;
}

#include "design/RegressorKernel.h"

#include <algorithm>
#include <cmath>
#include <utility>

RegressorKernel::RegressorKernel(std::vector<Term> terms, double length)
    : terms_(std::move(terms)), length_(length) {}

double RegressorKernel::value(double tau) const {
    if (!(tau >= 0.0 && tau <= length_)) return 0.0;
    double sum = 0.0;
    for (const Term &term : terms_) {
        const double x = tau - term.onset;
        if (x > 0.0) sum += term.weight * term.density.atLog(x, std::log(x));
    }
    return sum;
}

double RegressorKernel::integral(double from, double to) const {
    const double lower = std::max(from, 0.0);
    const double upper = std::min(to, length_);
    if (!(upper > lower)) return 0.0;
    double sum = 0.0;
    for (const Term &term : terms_)
        sum += term.weight * term.density.massBetween(lower - term.onset, upper - term.onset);
    return sum;
}

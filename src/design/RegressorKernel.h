#pragma once

#include "model/GammaDensity.h"

#include <vector>

// A convolution kernel h(τ) made of weighted gamma densities, each delayed by
// its own onset, and cut to 0 outside [0, length]:
//
//     h(τ) = Σ weight_j · g_j(τ − onset_j)   for 0 ≤ τ ≤ length, else 0.
//
// The model's HRF is two such terms (the response and the undershoot ÷ the
// ratio); its derivatives are differences of copies of them. Integrals are
// exact, by the regularised incomplete gamma function (massBetween), so a box
// convolved with the kernel costs two evaluations per term, whatever its
// length, and loses no digits in the tails.
class RegressorKernel {
public:
    struct Term {
        GammaDensity density;
        double onset;
        double weight;
    };

    RegressorKernel(std::vector<Term> terms, double length);

    double length() const { return length_; }
    const std::vector<Term> &terms() const { return terms_; }

    // h(τ); 0 outside [0, length].
    double value(double tau) const;
    // ∫ h over [from, to] (from ≤ to), the interval first cut to [0, length];
    // 0 when nothing of it is left.
    double integral(double from, double to) const;

private:
    std::vector<Term> terms_;
    double length_;
};

#pragma once

#include "design/RegressorKernel.h"
#include "model/Parameter.h"

#include <optional>
#include <string>

// How the kernels of a design are scaled.
enum class HrfScale {
    // Each kernel divided by the exact area of the model's HRF (or of its
    // modified copy) over [0, kernel length]: a long block of amplitude 1
    // settles at 1 and an impulse has unit area, as SPM's and nilearn's
    // sum-normalised kernels do in the limit of a fine grid.
    Area,
    // The HRF as the plot draws it.
    None,
};

// The regressors one condition can have.
enum class KernelKind {
    Hrf,
    // (h − h with the onset 1 s later) ÷ 1 s
    TimeDerivative,
    // (h − h with SPM's dispersion parameter 0.01 larger) ÷ 0.01
    DispersionDerivative,
};

// A kernel, or one line saying why there is none (the area of a kernel to
// scale by is not a positive finite number).
struct KernelBuild {
    std::optional<RegressorKernel> kernel;
    std::string error;
};

// The kernel of one kind for the parameters, cut to [0, kernel length] with the
// model's onset. Under HrfScale::Area each of the HRFs in a derivative's
// difference is divided by its own area, as SPM normalises each basis
// function; what cancels between them (the undershoot of the dispersion
// derivative) is combined before it is evaluated, so no digits are lost.
KernelBuild buildKernel(const ParameterValues &values, KernelKind kind, HrfScale scale);

// SPM's dispersion step: SPM's p3 (= 1 / response dispersion) made 0.01 larger
// with SPM's p1 (= response delay / response dispersion²) kept.
ParameterValues spmWiderDispersion(const ParameterValues &values);

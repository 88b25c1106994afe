#pragma once

#include "design/DesignMatrix.h"
#include "model/HRF.h"
#include "model/Parameter.h"

#include <cstddef>

// The options of a design of so many volumes, with or without derivatives,
// and the default parameters: what the design's tests compute with.
inline DesignOptions designOptionsFor(std::size_t volumes, bool derivatives = false) {
    DesignOptions options;
    options.volumes = volumes;
    options.derivatives = derivatives;
    return options;
}

inline const ParameterValues &defaultParameterValues() {
    static const ParameterValues values = parameterValues(HRF());
    return values;
}

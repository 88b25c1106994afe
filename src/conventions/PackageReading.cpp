#include "conventions/PackageReading.h"

#include "model/NumberText.h"
#include "model/SinglePrecision.h"

#include <cmath>
#include <cstring>
#include <limits>

PackageReading withParameters(const HRF &base, std::initializer_list<DerivedValue> values) {
    HRF model = base;
    for (const DerivedValue &derived : values) {
        const std::string name(parameterInfo(derived.parameter).name);
        if (!std::isfinite(derived.value))
            return PackageReading::refused(name + " (" + derived.formula + ") would not be a finite number");
        if (!single_precision::hasFiniteFloat(derived.value))
            return PackageReading::refused(name + " (" + derived.formula + ") would be " +
                                           formatNumber(derived.value) + ", beyond single precision");
        model.set(derived.parameter, single_precision::nearest(derived.value));
    }
    return PackageReading::read(model);
}

bool sameParameters(const HRF &a, const HRF &b) {
    for (const ParameterInfo &row : kParameters) {
        const float x = a.get(row.id), y = b.get(row.id);
        if (std::isnan(x) && std::isnan(y)) continue;
        std::uint32_t bx = 0, by = 0;
        std::memcpy(&bx, &x, sizeof x);
        std::memcpy(&by, &y, sizeof y);
        if (bx != by) return false;
    }
    return true;
}

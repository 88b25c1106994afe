#pragma once

// A linear map between one data axis and the view: data value s maps to the
// view coordinate (s - dataOrigin) * scale + viewOrigin, in single precision,
// in that order, so that a map and the formula it replaces give the same bits.
// The drawing places points with transform(); the read-out finds the sample
// under the pointer with the same transform() of each sample, or asks which
// data value lies under a view coordinate with invTransform().
struct ScaleMap {
    float dataOrigin = 0.0f;
    float viewOrigin = 0.0f;
    float scale = 0.0f;  // view points per data unit

    constexpr float transform(float value) const { return (value - dataOrigin) * scale + viewOrigin; }
    // The data value at a view coordinate; not finite where the scale is 0 or not finite.
    constexpr float invTransform(float view) const { return (view - viewOrigin) / scale + dataOrigin; }
};

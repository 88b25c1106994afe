#include "model/MetricsJson.h"

#include "model/JsonObject.h"

#include <optional>
#include <string_view>

namespace {

// One field of a metric that may be missing.
template <typename T, typename Field>
auto field(const Metric<T> &metric, Field get) -> std::optional<decltype(get(*metric))> {
    if (!metric) return std::nullopt;
    return get(*metric);
}

} // namespace

std::string metricsJson(const ShapeMetrics &metrics, const SpmVector &spm) {
    JsonObject json;
    json.add("peak_time", field(metrics.peak, [](const CurvePoint &p) { return p.time; }));
    json.add("peak_value", field(metrics.peak, [](const CurvePoint &p) { return p.value; }));
    json.add("fwhm", field(metrics.halfMaximum, [](const HalfMaximum &h) { return h.width(); }));
    json.add("fwhm_start", field(metrics.halfMaximum, [](const HalfMaximum &h) { return h.start; }));
    json.add("fwhm_end", field(metrics.halfMaximum, [](const HalfMaximum &h) { return h.end; }));
    json.add("undershoot_time", field(metrics.undershoot, [](const CurvePoint &p) { return p.time; }));
    json.add("undershoot_value", field(metrics.undershoot, [](const CurvePoint &p) { return p.value; }));
    json.add("zero_crossing", metrics.zeroCrossing.value);
    json.add("area", metrics.area.value);
    json.add("sampled_peak_time", field(metrics.sampledPeak, [](const SampledPeak &s) { return s.time; }));
    json.add("sampled_peak_value", field(metrics.sampledPeak, [](const SampledPeak &s) { return s.value; }));
    json.addNumbers("spm_p", spm);
    return json.close();
}

/*
 * Turns a finished efficiency report into JSON text from the inside out: each nested object or
 * array is first rendered to a string, then put into its parent with addRaw as it stands.
 */
#include "efficiency/DesignEfficiency.h"

#include "model/JsonObject.h"

namespace {

std::string strings(const std::vector<std::string> &items) {
    std::string text = "[";
    for (const std::string &item : items) {
        // The size is 1 only while the text is the lone bracket, so a comma precedes each item but
        // the first; an empty list gives [].
        if (text.size() > 1) text += ',';
        text += JsonObject::string(item);
    }
    return text + "]";
}

// What `write` returns goes in unescaped, so it must already be a complete JSON value.
template <typename Items, typename Write> std::string array(const Items &items, Write write) {
    std::string text = "[";
    for (const auto &item : items) {
        if (text.size() > 1) text += ',';
        text += write(item);
    }
    return text + "]";
}

} // namespace

std::string efficiencyJson(const EfficiencyReport &report) {
    JsonObject json;
    json.addRaw("columns", strings(report.columns));
    JsonObject drift;
    drift.addRaw("model", JsonObject::string(driftModelName(report.drift)));
    drift.addRaw("columns", strings(report.driftColumns));
    json.addRaw("drift", drift.close());
    json.add("ar1", std::optional(report.ar1));
    json.addRaw("contrasts", array(report.contrasts, [](const ContrastFigures &figures) {
        JsonObject item;
        item.addRaw("name", JsonObject::string(figures.name));
        item.add("rows", std::optional(static_cast<double>(figures.rows)));
        item.add("variance", std::optional(figures.variance));
        item.add("efficiency", std::optional(figures.efficiency));
        // An absent figure leaves its key out, so readers must test for the key before using it.
        if (figures.nsd) item.add("nsd", figures.nsd);
        if (figures.vif) item.add("vif", figures.vif);
        if (figures.estimate) item.add("estimate", figures.estimate);
        if (figures.truth) item.add("truth", figures.truth);
        return item.close();
    }));
    json.addRaw("regressors", array(report.regressors, [](const RegressorFigures &figures) {
        JsonObject item;
        item.addRaw("name", JsonObject::string(figures.name));
        item.add("vif", std::optional(figures.vif));
        return item.close();
    }));
    json.add("condition_number", std::optional(report.conditionNumber));
    return json.close();
}

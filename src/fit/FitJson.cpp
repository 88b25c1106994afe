#include "fit/FitJson.h"

#include "model/JsonObject.h"
#include "fit/ShapeProblem.h"
#include "model/SpmVector.h"

#include <optional>

std::string fitJson(const FitResult &result) {
    JsonObject json;
    for (const FittedParameter &fitted : kFittedParameters)
        json.add(parameterInfo(fitted.id).key, std::optional<float>(result.model.get(fitted.id)));
    json.add("scale", std::optional<double>(result.scale));
    json.add("rmse", std::optional<double>(result.rmse));
    json.addNumbers("spm_p", toSpm(result.model));
    JsonObject errors;
    for (const FittedParameter &fitted : kFittedParameters)
        errors.add(parameterInfo(fitted.id).key, std::optional<double>(result.errors[parameterIndex(fitted.id)]));
    json.addRaw("errors", errors.close());
    json.add("degrees_of_freedom", std::optional<double>(result.degreesOfFreedom));
    return json.close();
}

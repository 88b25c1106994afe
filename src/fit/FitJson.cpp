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
    return json.close();
}

#include "front/CurveFitRun.h"

#include "fit/CurveFit.h"
#include "fit/FitJson.h"
#include "front/ProgramExit.h"
#include "model/NumberText.h"
#include "text/CurveText.h"

#include <cmath>

namespace {

// The curve the choices read from the file, or why there is none; `note`
// then says what spacing a file of one value a line was given when the
// choices named none.
TextRead<Curve> curveToFit(const FitChoices &choices, const HRF &start, const CurveText &file, std::string &note) {
    using Result = TextRead<Curve>;
    const CurveFileShape &shape = file.shape();
    CurveReadOptions options{choices.column, choices.interval};
    if (!shape.needsInterval && options.interval)
        return Result::failure("--fit-dt: " + choices.path +
                               " has a time column, which gives the spacing; --fit-dt is for a file of one value a line");
    if (shape.needsInterval && !options.interval) {
        const float tr = start.tr();
        if (!std::isfinite(tr) || !(tr > 0.0f))
            return Result::failure(choices.path + ": one value a line, and the repetition time (" + formatNumber(tr) +
                                   ") is no interval between values; give --fit-dt=SECONDS");
        options.interval = tr;
    }
    Result curve = file.curve(options);
    if (curve.ok() && shape.needsInterval && !choices.interval)
        note = choices.path + ": one value a line, taken " + formatNumber(*options.interval) +
               " s apart (the repetition time); give --fit-dt=SECONDS for another spacing";
    if (!curve.ok() && shape.hasHeader && !shape.chosenColumn && !options.column)
        return Result::failure(curve.error() + " with --fit-column=NAME");
    return curve;
}

} // namespace

int FitAnswer::status() const {
    if (refusal) return kExitUsage;
    return failure ? kExitFitFailed : kExitSuccess;
}

FitAnswer fitCurveText(const FitChoices &choices, const HRF &start, std::string_view text) {
    FitAnswer answer;
    const TextRead<CurveText> file = CurveText::read(choices.path, text);
    if (!file.ok()) {
        answer.refusal = file.error();
        return answer;
    }
    std::string note;
    const TextRead<Curve> curve = curveToFit(choices, start, file.value(), note);
    if (!curve.ok()) {
        answer.refusal = curve.error();
        return answer;
    }
    const FitResult result = fitCurve(curve.value().times, curve.value().values, FitOptions{choices.held, start});
    if (result.refused != FitResult::Refusal::None) {
        const std::string what = result.refused == FitResult::Refusal::Curve ? choices.path : "--fit-hold";
        answer.refusal = what + ": " + result.error;
        return answer;
    }
    if (!note.empty()) answer.notes.push_back(note);
    answer.json = fitJson(result) + '\n';
    if (!result.succeeded()) answer.failure = result.error;
    return answer;
}

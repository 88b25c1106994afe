#pragma once

#include "efficiency/DesignEfficiency.h"
#include "efficiency/RobustnessMap.h"

#include <optional>
#include <string>

// The Efficiency panel's figures as text: a figure as the panel shows it
// (six significant digits), and the whole as TSV for the clipboard: the
// contrasts, the regressors, the condition number and the robustness map,
// each a table of its own after a blank line, every number written in full.
std::string shownFigure(std::optional<double> value);
std::string efficiencyTsv(const EfficiencyReport &report, const RobustnessMap &map);

// A regressor's VIF above this is the usual warning that it is too collinear.
inline constexpr double kVifWarning = 5.0;

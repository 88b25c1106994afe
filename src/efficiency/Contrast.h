#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A contrast over a design's columns: one row of weights, or several (an F-like
// contrast, `any=go; stop`). Weights are given for the design's own columns
// (conditions and their derivatives); the drifts and the constant get 0.
struct Contrast {
    std::string name;
    std::vector<std::vector<double>> rows; // each as long as the design's columns
};

struct ContrastRead {
    Contrast contrast;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Reads `NAME=EXPRESSION` (or an expression alone, which then names itself):
// rows separated by `;`, each a sum of terms `[NUMBER *] COLUMN` joined by `+`
// and `-`, naming the columns as the design export names them, e.g.
// `go-stop=go - stop`, `mean=0.5*go + 0.5*stop`, `any=go; stop`. A column
// named twice in a row adds up. Refused, with the reason: an unknown column, a
// number that is not finite, a row of zeros, an empty row or name.
ContrastRead readContrast(std::string_view text, std::span<const std::string> columns);

// One contrast per condition: a row with 1 on its main column.
std::vector<Contrast> conditionContrasts(std::span<const std::string> columns,
                                         std::span<const std::string> mainColumns);

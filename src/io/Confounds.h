#pragma once

#include "design/DesignMatrix.h"
#include "io/Outcome.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

// A confounds table as fMRIPrep writes it (*_desc-confounds_timeseries.tsv):
// a header row of column names, then one tab-separated row of numbers per
// volume. A column's first rows may be "n/a" (a derivative or a framewise
// displacement has no value for the first volume): they are read as 0, as
// fMRIPrep's users fill them before a GLM. An "n/a" after a number, or a
// value that is not a finite number, is refused with its line.
struct ConfoundTable {
    // The chosen columns, in the order chosen, one value per row.
    std::vector<DesignColumn> columns;
    std::size_t rows = 0;
    // How many chosen columns began with n/a, which are now 0.
    std::size_t filledColumns = 0;
};

// A larger file is refused by its size, unread.
inline constexpr std::int64_t kMaxConfoundsFileSize = std::int64_t{256} << 20;

// The columns the patterns name: each a column's name or a pattern with '*'
// (any characters) and '?' (one), e.g. "trans_*"; for each pattern, the
// columns it matches in the file's order, each column once. Refused besides
// the file's own problems: a pattern that matches no column (naming it), and
// a table without rows. A refusal starts with the path.
Outcome<ConfoundTable> readConfounds(const QString &path, const QStringList &patterns);
Outcome<ConfoundTable> parseConfounds(std::string_view text, const QStringList &patterns);

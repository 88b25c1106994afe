#pragma once

#include "design/DesignMatrix.h"
#include "io/SampleFormat.h"

#include <QString>

#include <string>

// A design matrix as files, every value in the shortest form that reads back
// to the same double:
//
// - CSV or TSV: a header "time,<column>,…" (nilearn's column names:
//   <condition>, <condition>_derivative, <condition>_dispersion), then one
//   row per volume. A name holding the separator, a quote or a line break is
//   written in double quotes, "" for a quote.
// - AFNI .1D: '#' lines naming the columns ("# column 0: faces", as AFNI's
//   file.1D[0] selects them), then one line per volume, the regressors
//   separated by spaces (for 3dDeconvolve's -stim_file).
// - FSL: a folder holding one file per regressor, "<column>.txt", one value a
//   line (FEAT's "custom (1 entry per volume)" EV with convolution off).

// The text of a CSV, TSV or .1D file (the format must not be FSL).
std::string designText(const DesignMatrix &matrix, SampleFormat format);

// The text of one FSL EV file: the column's values, one a line.
std::string designColumnText(const DesignColumn &column);

// Writes the design at path, all or nothing: a file atomically (AtomicWrite.h);
// for FSL a folder, made whole beside its destination and then moved there
// when it does not exist yet, or, when it does, its files written one by one
// with those already written put back as they were if a later one fails.
// Refused: FSL column names that cannot be file names (empty, ".", "..", or
// holding '/'). Empty on success, otherwise a one-line message naming the
// path and the reason.
QString writeDesign(const DesignMatrix &matrix, SampleFormat format, const QString &path);

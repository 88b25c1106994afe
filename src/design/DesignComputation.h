#pragma once

#include "design/DesignEvent.h"
#include "design/DesignMatrix.h"
#include "model/Parameter.h"

#include <cstddef>
#include <string>
#include <vector>

// One event of a condition as a view of the design marks it: its onset and
// duration in seconds, in single precision as the curves are drawn.
struct DesignEventMark {
    float onset = 0.0f;
    float duration = 0.0f;
};

// A design's regressors for one set of inputs, as a view shows them: the
// matrix at the volumes (what Export Design writes and Copy copies), and in
// single precision for drawing, the same regressors as continuous curves over
// the run and the events as marks. Standard C++ and self-contained (no Qt, no
// plot), so that it can be computed on another thread from copies of its
// inputs, and by the window and the command line alike.
struct DesignResult {
    // Why there is no design (a TR the design cannot use, an HRF whose area
    // is not positive under scale by area); empty when there is one.
    std::string error;
    DesignMatrix matrix;

    // The run's length, N · TR, in seconds.
    float runLength = 0.0f;
    std::vector<float> volumeTimes;
    std::vector<float> curveTimes;
    // Per column of the matrix, in its order: the continuous curve at
    // curveTimes and the values at volumeTimes.
    std::vector<std::vector<float>> curves;
    std::vector<std::vector<float>> samples;
    // Per condition: its events as onset and duration.
    std::vector<std::vector<DesignEventMark>> events;
    // The number of columns each condition has (1, or 3 with derivatives).
    std::size_t columnsPerCondition = 1;
    // A concatenated session's runs after the first: the time each starts,
    // in seconds (none for one run).
    std::vector<float> runStarts;

    bool ok() const { return error.empty(); }
};

// The continuous curves are evaluated at this many points per second of the
// run (finer than any response changes), within these bounds: enough for a
// smooth curve across a wide view, and at most what keeps a 10-minute run's
// update near a frame. The Design view shows the whole run, so at 2,048
// points a 10-minute run keeps a point every 0.3 s and an hour's a point
// every 1.8 s, about two pixel columns of a view as wide as a 4K screen.
inline constexpr double kDesignCurvePointsPerSecond = 10.0;
inline constexpr std::size_t kMinDesignCurvePoints = 512;
inline constexpr std::size_t kMaxDesignCurvePoints = 2'048;

// How many curve points a run of that length gets.
std::size_t designCurvePoints(double runLength);

// How many of a curve's first points are worked out on a second thread while
// the calling one builds the matrix of that many volumes and the remaining
// points: the share that gives both about the same number of times.
std::size_t curvePointsAside(std::size_t volumes, std::size_t points);

// Designs whose work (designWork) is below this are computed on one thread:
// a thread's hand-over costs more than they do.
inline constexpr double kDesignThreadWork = 200'000.0;

// The regressors of the conditions for the parameters, options.volumes
// volumes long, on a second thread as well when the work is large. Refused
// before any work: a kernel length that is not finite and above 0, which
// would carry every event to the end of the run.
DesignResult computeDesign(const ParameterValues &values, const std::vector<DesignCondition> &conditions,
                           const DesignOptions &options);

// A rough count of the (event, time) pairs computeDesign evaluates, for
// deciding whether it is worth another thread: each event reaches from its
// onset to the end of its kernel or of the run, whichever comes first; a
// design refused before any work costs none.
double designWork(const ParameterValues &values, const std::vector<DesignCondition> &conditions,
                  const DesignOptions &options);

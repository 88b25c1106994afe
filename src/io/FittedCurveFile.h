#pragma once

#include <QString>

#include <span>

// A fitted curve as a file: a "time,value" header line, then one line a
// point, each number in the shortest form that reads back as the same double
// (writeNumber, NumberText.h), so the file reads back (CurveFile) to the very
// times and values written. Written atomically (AtomicWrite.h): the result is
// empty on success, otherwise a one-line message naming the path and giving
// the system's reason, and no file is left.
//
// times and values have one entry per point.
QString writeFittedCurve(const QString &path, std::span<const double> times, std::span<const double> values);

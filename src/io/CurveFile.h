#pragma once

#include "io/Outcome.h"
#include "text/CurveText.h"

#include <QString>

// CurveText.h's reading of a curve file, for a file named by its path: its
// text read as readFileText (FileText.h) reads it, with that function's
// messages when it cannot be, and CurveText's reasons as messages.

// What the file offers (CurveText::shape), or a refusal.
Outcome<CurveFileShape> inspectCurveFile(const QString &path);

// readCurveIntervalText for text a person typed in a dialog or an option.
Outcome<double> readCurveInterval(const QString &text);

// The curve in the file for the choices made (CurveText::curve), or a refusal.
Outcome<Curve> readCurve(const QString &path, const CurveReadOptions &options = {});

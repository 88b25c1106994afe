#pragma once

#include "document/HrfDocument.h"
#include "support/RecordingSurface.h"

// The plot of a document as the window would draw it at this size, recorded
// call by call, with no widget at all.
RecordingSurface recordDocument(const HrfDocument &document, float width = 450, float height = 250,
                                double pixelsPerPoint = 1.0);

#include "support/DocumentRecording.h"

#include "app/hrf/DocumentPlot.h"

RecordingSurface recordDocument(const HrfDocument &document, float width, float height, double pixelsPerPoint) {
    RecordingSurface surface;
    DocumentPlot::draw(surface, document, {0.0f, 0.0f, width, height}, pixelsPerPoint);
    return surface;
}

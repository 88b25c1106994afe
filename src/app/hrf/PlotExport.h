#pragma once

#include "app/window/PictureExport.h"
#include "plot/PlotFrame.h"

#include <QImage>
#include <QSize>
#include <QString>

class HrfDocument;

// Saving the plot of a document as a picture: the same redraw as the
// window's, written as any picture is (app/window/PictureExport.h). Only the
// picture is made; no widget is needed or touched.
namespace PlotExport {

// The document's plot with the titles and legend extras asks for around it
// (none: the window's own picture); it draws the document as it is when drawn.
Drawing drawingOf(const HrfDocument &document, const PlotExtras &extras = {});

// The plot at size points, with scale device pixels per point.
QImage image(const HrfDocument &document, QSize size, double scale = 1.0, const PlotExtras &extras = {});

// Writes the plot to path in the given format, all or nothing, as write(Drawing) does.
bool write(const HrfDocument &document, const QString &path, Format format, QSize size, double scale, QString *error,
           const PlotExtras &extras = {});

} // namespace PlotExport

#include "io/SampleFormat.h"

std::optional<SampleFormat> sampleFormatForName(const QString &name) { return sampleFormatOfName(name.toStdString()); }

std::optional<SampleFormat> sampleFormatForPath(const QString &path) { return sampleFormatOfPath(path.toStdString()); }

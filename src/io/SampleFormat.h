#pragma once

#include "text/SampleFormat.h"

#include <QString>

#include <optional>

// SampleFormat.h's lookups for Qt's strings.
std::optional<SampleFormat> sampleFormatForName(const QString &name);
std::optional<SampleFormat> sampleFormatForPath(const QString &path);

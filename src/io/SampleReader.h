#pragma once

#include "io/Outcome.h"
#include "io/SampleFormat.h"
#include "text/SampleTable.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files larger than this are refused unread; an export of HRF::kMaxSamples
// samples with a few extra columns stays well below it.
inline constexpr std::int64_t kMaxSampleFileSize = std::int64_t{256} << 20;

// SampleTable.h's readings of a sample file's text, as the file layer's outcomes.
Outcome<SampleTable> parseSamples(std::string_view text, SampleFormat format);
// The same in double precision, each number read by readDouble.
Outcome<WideSampleTable> parseWideSamples(std::string_view text, SampleFormat format);

// Reads a sample file, in the given format or else the one its extension
// names (SampleFormat.h). Messages start with the path.
Outcome<SampleTable> readSamples(const QString &path, std::optional<SampleFormat> format = std::nullopt);

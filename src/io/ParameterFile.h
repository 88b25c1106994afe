#pragma once

#include "model/HRF.h"
#include "io/Outcome.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>

// The eight parameters in a small JSON file (".hrf.json"):
//
//   {
//     "format": "hrfplot-parameters",
//     "version": 1,
//     "tr": 2,
//     "kernel-length": 32,
//     ...
//   }
//
// with one member per row of kParameters, under its key. Each value is a JSON
// number in the shortest form that reads back to the same float (negative
// zero as "-0.0"), or one of the strings "nan", "inf" and "-inf". Numbers are
// read from the file's own text, not through a double, so that every value,
// negative zero included, comes back bit for bit.
namespace ParameterFile {

inline constexpr std::string_view kFormat = "hrfplot-parameters";
inline constexpr int kVersion = 1;
inline constexpr std::string_view kExtension = ".hrf.json";
// Larger files are refused unread: a parameter file is a few hundred bytes.
inline constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 20;

QByteArray toJson(const HRF &parameters);

// Either all eight parameters or a one-line message naming the problem and,
// where there is one, the key: an empty file (nothing but white space), text
// that is not JSON (with the offset of the
// error), not an object, another format, another version, a missing, unknown
// or repeated key, a value that is neither a number nor "nan", "inf", "-inf",
// or a number beyond single precision's range.
Outcome<HRF> fromJson(const QByteArray &text);

// Reads a file as fromJson does, after refusing a file larger than
// kMaxFileSize or one that cannot be read. Messages start with the path.
Outcome<HRF> read(const QString &path);

// Writes the file atomically (AtomicWrite.h): empty on success, otherwise a
// message with the system's reason.
QString write(const QString &path, const HRF &parameters);

} // namespace ParameterFile

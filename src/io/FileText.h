#pragma once

#include "io/Outcome.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The whole content of a file of at most maxSize bytes. A larger regular file
// is refused by its size, unread; anything else (a pipe, a device) is read
// until maxSize bytes and refused if more follow. Failures (a missing file, a
// folder, no permission, a loop of symbolic links) give a message starting
// with the path and ending with the system's reason.
Outcome<QByteArray> readFileText(const QString &path, std::int64_t maxSize);

// "1 MB", "256 MB": a size limit as a message states it.
QString sizeText(std::int64_t bytes);

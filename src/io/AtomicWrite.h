#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Writes a file so that it is either complete or untouched. A regular file, or
// a path where nothing exists yet, is written to a temporary file in the same
// folder that replaces the old one only once everything has been written
// (QSaveFile); after any failure the old file, if there was one, is unchanged
// and no temporary file is left. A path that exists and is not a regular file
// (a device such as /dev/null or /dev/stdout, a named pipe) is written
// directly: it cannot be replaced, and it must not be.
//
// writeContent writes everything to the device and returns false at the first
// write that fails. The result is empty on success, otherwise a one-line
// message naming the path and giving the system's reason.
QString writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &writeContent);

// Asks the system to start putting on the disk what has been written to the
// device so far, and returns without waiting for it. A long file written in
// parts then has little left for its final sync: its way to the disk overlaps
// the making of the rest. A failure shows at that sync, which reports it, so
// none is reported here. Does nothing for a device that is no file (a
// buffer) and for a file the system cannot do this for (a pipe).
void startWritingToDisk(QIODevice &device);

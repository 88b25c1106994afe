#pragma once

#include <QByteArray>
#include <QString>

// The header of a 4-D NIfTI image (version 1 or 2) of `volumes` volumes with
// pixdim[4] = tr in `timeUnit` (NIFTI_UNITS_SEC, _MSEC, _USEC), followed by
// the four bytes that say no extension follows, and no voxel data: a header
// is all a design needs.
QByteArray niftiHeader(int version, long long volumes, double tr, int timeUnit);

// Writes an image's bytes, gzip-compressed when the path ends in .gz.
bool writeImage(const QString &path, const QByteArray &bytes);

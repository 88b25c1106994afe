#include "support/NiftiFixtures.h"

#include "support/FileFixtures.h"

#include <nifti1.h>
#include <nifti2.h>
#include <zlib.h>

#include <QFile>

#include <cstring>

// Written with the format's own structs (nifti1.h, nifti2.h), field by field.
QByteArray niftiHeader(int version, long long volumes, double tr, int timeUnit) {
    const char extension[4] = {0, 0, 0, 0};
    QByteArray bytes;
    if (version == 1) {
        nifti_1_header header{};
        header.sizeof_hdr = sizeof header;
        header.dim[0] = 4;
        header.dim[1] = header.dim[2] = header.dim[3] = 2;
        header.dim[4] = static_cast<short>(volumes);
        header.datatype = DT_FLOAT32;
        header.bitpix = 32;
        for (float &d : header.pixdim) d = 1.0f;
        header.pixdim[4] = static_cast<float>(tr);
        header.vox_offset = sizeof header + sizeof extension;
        header.xyzt_units = static_cast<char>(NIFTI_UNITS_MM | timeUnit);
        std::memcpy(header.magic, "n+1", 4);
        bytes = QByteArray(reinterpret_cast<const char *>(&header), sizeof header);
    } else {
        nifti_2_header header{};
        header.sizeof_hdr = sizeof header;
        std::memcpy(header.magic, "n+2\0\r\n\032\n", 8);
        header.dim[0] = 4;
        header.dim[1] = header.dim[2] = header.dim[3] = 2;
        header.dim[4] = volumes;
        header.datatype = DT_FLOAT32;
        header.bitpix = 32;
        for (double &d : header.pixdim) d = 1.0;
        header.pixdim[4] = tr;
        header.vox_offset = sizeof header + sizeof extension;
        header.xyzt_units = NIFTI_UNITS_MM | timeUnit;
        bytes = QByteArray(reinterpret_cast<const char *>(&header), sizeof header);
    }
    return bytes + QByteArray(extension, sizeof extension);
}

bool writeImage(const QString &path, const QByteArray &header) {
    if (!path.endsWith(QLatin1String(".gz"))) return writeFile(path, header);
    gzFile file = gzopen(QFile::encodeName(path).constData(), "wb");
    if (!file) return false;
    const bool written = gzwrite(file, header.constData(), static_cast<unsigned>(header.size())) == header.size();
    return gzclose(file) == Z_OK && written;
}


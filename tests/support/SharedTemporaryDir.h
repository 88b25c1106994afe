#pragma once

#include <QFile>
#include <QTemporaryDir>

// A temporary folder that other users may enter, so that a permission check
// made by an unprivileged step (FileFixtures.h) fails on the file or folder a
// test means and not on this one.
class SharedTemporaryDir : public QTemporaryDir {
public:
    SharedTemporaryDir() {
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
};

// Failures of reading and writing files, shared by every file the program
// reads or writes: each must give the system's reason and leave nothing half
// done behind.

#include "io/AtomicWrite.h"
#include "support/FileFixtures.h"
#include "support/FileSizeLimit.h"
#include "io/FileText.h"
#include "support/SharedTemporaryDir.h"
#include "support/UnprivilegedFileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <unistd.h>

namespace {

// A megabyte in pieces, as an export writes it.
bool writeMegabyte(QIODevice &device) {
    const QByteArray piece(4096, 'x');
    for (int i = 0; i < 256; ++i)
        if (device.write(piece) != piece.size()) return false;
    return true;
}

} // namespace

TEST(AtomicWrite, ReplacesAFileOnlyOnceEverythingIsWritten) {
    QTemporaryDir folder;
    const QString path = folder.filePath("out.csv");
    ASSERT_TRUE(writeFile(path, "old\n"));
    EXPECT_EQ(writeAtomically(path, writeMegabyte), QString());
    EXPECT_EQ(contentOf(path), QByteArray(1 << 20, 'x'));
    EXPECT_EQ(entriesOf(folder.path()), QStringList{"out.csv"});
    // A device is written in place, not replaced by a regular file.
    EXPECT_EQ(writeAtomically("/dev/null", writeMegabyte), QString());
    EXPECT_TRUE(isCharacterDevice("/dev/null"));
}

TEST(AtomicWrite, AFailureNamesTheReasonAndLeavesTheOldFileAlone) {
    SharedTemporaryDir folder;
    const QString existing = folder.filePath("out.csv");
    ASSERT_TRUE(writeFile(existing, "old\n"));
    const QString lockedFolder = folder.filePath("locked");
    ASSERT_TRUE(QDir(folder.path()).mkdir("locked"));
    // Writable by its owner only; as root the write runs as another user.
    ASSERT_TRUE(QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                        QFileDevice::ReadOther | QFileDevice::ExeOther));

    const struct {
        const char *what;
        QString path;
        std::function<QString()> write;
        const char *reason;
    } cases[] = {
        {"a folder", folder.path(), [&] { return writeAtomically(folder.path(), writeMegabyte); }, "it is a folder"},
        {"a missing folder", folder.filePath("missing/out.csv"),
         [&] { return writeAtomically(folder.filePath("missing/out.csv"), writeMegabyte); },
         "No such file or directory"},
        {"a full device", "/dev/full", [] { return writeAtomically("/dev/full", writeMegabyte); },
         "No space left on device"},
        {"no permission", lockedFolder + "/out.csv",
         [&] {
             const UnprivilegedFileAccess nobody;
             return writeAtomically(lockedFolder + "/out.csv", writeMegabyte);
         },
         "Permission denied"},
        // Small enough to sit in the device's buffer until the end.
        {"a full disk under a small file", existing,
         [&] {
             const FileSizeLimit limit(64);
             return writeAtomically(existing, [](QIODevice &device) {
                 return device.write(QByteArray(1000, 'x')) == 1000;
             });
         },
         "File too large"},
        {"a full disk half way", existing,
         [&] {
             const FileSizeLimit limit(64 * 1024);
             return writeAtomically(existing, writeMegabyte);
         },
         "File too large"},
    };
    for (const auto &c : cases) {
        const QString message = c.write();
        EXPECT_TRUE(message.startsWith("cannot write " + c.path + ": ")) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << c.what << ": " << message.toStdString();
        EXPECT_EQ(entriesOf(folder.path()), (QStringList{"locked", "out.csv"})) << c.what;
        EXPECT_TRUE(entriesOf(lockedFolder).isEmpty()) << c.what;
        EXPECT_EQ(contentOf(existing), "old\n") << c.what;
    }
    EXPECT_TRUE(isCharacterDevice("/dev/full"));
}

TEST(FileText, ReadsWholeFilesUpToTheLimit) {
    QTemporaryDir folder;
    const QString path = folder.filePath("small");
    for (const QByteArray &content : {QByteArray(), QByteArray(100, 'a')}) {
        ASSERT_TRUE(writeFile(path, content));
        const Outcome<QByteArray> read = readFileText(path, 100);
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        EXPECT_EQ(read.value(), content);
    }
}

TEST(FileText, RefusesWhatCannotOrShouldNotBeRead) {
    SharedTemporaryDir folder;
    const QString large = folder.filePath("large");
    ASSERT_TRUE(writeFile(large, "x"));
    // Sparse: eight gigabytes that take no space, and would take minutes to read.
    ASSERT_TRUE(QFile::resize(large, std::int64_t{8} << 30));
    const QString gone = folder.filePath("gone");
    ASSERT_TRUE(writeFile(gone, "{}"));
    ASSERT_TRUE(QFile::remove(gone));
    const QString dangling = folder.filePath("dangling");
    ASSERT_TRUE(QFile::link(folder.filePath("gone"), dangling));
    const QString loop = folder.filePath("loop");
    ASSERT_EQ(symlink(loop.toLocal8Bit().constData(), loop.toLocal8Bit().constData()), 0);
    const QString secret = folder.filePath("secret");
    ASSERT_TRUE(writeFile(secret, "{}"));
    ASSERT_TRUE(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    constexpr std::int64_t kLimit = 1 << 20;
    const struct {
        QString path;
        const char *reason;
    } cases[] = {
        {large, "larger than 1 MB"},
        {"/dev/zero", "larger than 1 MB"},
        {gone, "No such file or directory"},
        {dangling, "No such file or directory"},
        {loop, "Too many levels of symbolic links"},
        {folder.path(), "it is a folder"},
    };
    for (const auto &c : cases) {
        const Outcome<QByteArray> read = readFileText(c.path, kLimit);
        ASSERT_FALSE(read.ok()) << c.path.toStdString();
        EXPECT_TRUE(read.error().startsWith(c.path + ": ")) << read.error().toStdString();
        EXPECT_TRUE(read.error().contains(c.reason)) << read.error().toStdString();
    }
    const UnprivilegedFileAccess nobody;
    EXPECT_EQ(readFileText(secret, kLimit).error().toStdString(), (secret + ": Permission denied").toStdString());
}

#pragma once

#include <QString>

#include <string>
#include <vector>

// One file of a folder written as a whole: its name in the folder and its text.
struct FolderFile {
    QString name;
    std::string text;
};

// Writes a text file atomically (AtomicWrite.h). Empty on success, otherwise
// a one-line message naming the path and the system's reason.
QString writeTextFile(const QString &path, const std::string &text);

// Whether a name can be a file's name in a folder: not empty, ".", ".." and
// without '/' or NUL.
bool isFileName(const std::string &name);

// Writes the files into the folder at path, all or nothing: a folder that does
// not exist yet is made whole beside its destination and then moved there;
// into one that exists the files are written one by one, those already
// written put back as they were if a later one fails. The names must be file
// names (isFileName). Empty on success, otherwise a one-line message naming
// the path and the reason.
QString writeFolder(const QString &path, const std::vector<FolderFile> &files);

#pragma once

// Helpers for the tests of reading and writing files: what a file or a
// folder holds.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The file's bytes, or "<unreadable>".
QByteArray contentOf(const QString &path);
// Creates or replaces the file; false when it could not be written whole.
bool writeFile(const QString &path, const QByteArray &content);
// The names in a folder, hidden ones included, without "." and "..".
QStringList entriesOf(const QString &folder);
// Everything under a folder, at any depth, by path relative to it: a file's
// bytes, or "<folder>" for a folder. Two equal trees hold the same files with
// the same content and nothing more.
QMap<QString, QByteArray> treeOf(const QString &folder);
bool isCharacterDevice(const char *path);

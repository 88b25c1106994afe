#pragma once

#include <QString>
#include <QStringList>

// Runs a command line (the program's name first) in this process, as the
// program does without a window, and returns its exit status; its messages
// go to err when given. For the window's tests that compare what the window
// writes with what the command line writes.
int runCommandLineHere(const QStringList &arguments, QString *err = nullptr);

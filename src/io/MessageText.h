#pragma once

#include <QString>

// A message for a person, kept on one line whatever text from outside it
// quotes (a JSON key, a file name, a command-line value may hold a line break
// or a terminal's control sequence): escaped as oneLineText (OneLineText.h)
// escapes it.
QString oneLineMessage(const QString &message);

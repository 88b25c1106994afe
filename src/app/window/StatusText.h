#pragma once

#include <QString>

// How long a passing message stays in the status bar, in milliseconds.
inline constexpr int kMessageTimeout = 5000;

// A count grouped the same way everywhere ("1,048,576"), whatever the user's
// locale, like the parameter fields that always use a point.
QString countText(qlonglong count);

// A message as a dialog shows it: a sentence, its first letter a capital.
// The layers below write their reasons to follow a name ("line 3: …"), in
// lower case; a dialog that shows one alone starts it as a sentence.
QString sentenceText(const QString &message);

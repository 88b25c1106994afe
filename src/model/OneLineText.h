#pragma once

#include <string>
#include <string_view>

// Text from outside (a file's key, a command-line value, a pasted item) made
// fit to quote in a one-line message: every control character is written as
// an escape, "\n", "\r", "\t" or "\u001B", and so are U+2028 and U+2029,
// Unicode's line breaks, so that it shows instead of acting. The text is
// UTF-8; everything else, bytes that are not UTF-8 included, is left as it is.
std::string oneLineText(std::string_view text);

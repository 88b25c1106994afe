#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether text is UTF-8 as Qt's decoder takes it: no overlong forms, no
// surrogates, nothing past U+10FFFF. With `unfinishedEnd`, a sequence cut
// short at the very end (a lead byte C2 to F4 and fewer continuation bytes
// than it announces) passes, as it does for Qt's decoder reading a whole file,
// which waits for the rest of the sequence instead of calling it an error.
bool isUtf8(std::string_view text, bool unfinishedEnd = false);

// Why a file's content is no text to read, if it is not: "a binary file, not
// text" (a NUL byte) or "not UTF-8 text". Readers check this before they
// quote any of the content in a message, which would otherwise show bytes as
// mojibake.
std::optional<std::string> textProblem(std::string_view text);

#include "front/ProgramExit.h"
#include "front/PureCommandLine.h"
#include "front/SiblingProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Writes all of text to a file descriptor; false, with errno set, at the
// first write that fails.
bool writeAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void reportError(std::string_view message) {
    writeAll(STDERR_FILENO, std::string(kMessagePrefix) + std::string(message) + '\n');
}

} // namespace

// hrfplot links no Qt library, so that help, the version, the metrics, the
// package texts and a fit start in the time a program takes to load the C++
// runtime: a batch script that asks for a thousand curves' metrics or fits
// waits for their arithmetic, not for Qt. Everything else, and every command line with
// anything wrong in it, goes to the command line's Qt program (hrfplot-cli,
// Qt Core), which this one becomes; it becomes the window's in turn when the
// window or a picture of the plot is asked for.
int main(int argc, char *argv[]) {
    const std::vector<std::string_view> arguments(argv, argv + argc);
    const std::optional<PureRequest> request = readPureCommandLine(arguments);
    const std::optional<PureOutput> output = request ? pureOutput(*request) : std::nullopt;
    if (!output) return becomeSiblingProgram(kCommandLineProgramName, "the command line", argv);

    for (const std::string &message : output->messages) reportError(message);
    // Output that cannot reach the standard output is an error with the
    // system's reason, since the answer a script waits for is then lost.
    if (!writeAll(STDOUT_FILENO, output->out)) {
        reportError(std::string("cannot write to ") + kStandardOutputText + ": " + std::strerror(errno));
        return kExitWriteFailed;
    }
    for (const std::string &message : output->closing) reportError(message);
    return output->status;
}

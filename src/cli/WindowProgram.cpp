#include "cli/WindowProgram.h"

#include "cli/CommandLineDriver.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

constexpr char kWindowProgramName[] = "hrfplot-window";

} // namespace

std::filesystem::path windowProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = self.parent_path();
    // HRFPLOT_WINDOW_FOLDER is the installed window folder relative to the
    // installed program's, set by the build from the install layout.
    const std::array candidates{folder / kWindowProgramName,
                                folder / HRFPLOT_WINDOW_FOLDER / kWindowProgramName};
    for (const std::filesystem::path &candidate : candidates)
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
    return {};
}

int becomeWindowProgram(char *argv[]) {
    const std::filesystem::path program = windowProgram();
    if (program.empty()) {
        std::fprintf(stderr, "%scannot start the window: %s is not installed beside hrfplot\n",
                     kMessagePrefix, kWindowProgramName);
        return kExitCannotStart;
    }
    // argv[0] stays the user's, so the window's messages and its desktop
    // identity are those of hrfplot.
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "%scannot start the window: %s: %s\n", kMessagePrefix, program.c_str(),
                 std::strerror(errno));
    return kExitCannotStart;
}

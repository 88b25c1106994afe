/*
 * Finds another executable from the place of the running one and replaces this process with it.
 * becomeSiblingProgram gets its path from siblingProgram; an empty path and a failed exec both end
 * in a message and the same exit status.
 */
#include "front/SiblingProgram.h"

#include "front/ProgramExit.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

std::filesystem::path siblingProgram(std::string_view name) {
    std::error_code error;
    // The link names the running executable itself, so neither the working directory nor PATH
    // matters.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = self.parent_path();
    // HRFPLOT_PROGRAMS_FOLDER is the installed programs' folder relative to
    // the installed bin folder, set by the build from the install layout.
    const std::array candidates{folder / name, folder / HRFPLOT_PROGRAMS_FOLDER / name};
    for (const std::filesystem::path &candidate : candidates)
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
    return {};
}

int becomeSiblingProgram(std::string_view name, std::string_view what, char *argv[]) {
    const std::filesystem::path program = siblingProgram(name);
    // Copies, because a string_view need not end in the null that %s relies on.
    const std::string whatText(what), nameText(name);
    if (program.empty()) {
        std::fprintf(stderr, "%scannot start %s: %s is not installed beside hrfplot\n", kMessagePrefix,
                     whatText.c_str(), nameText.c_str());
        return kExitCannotStart;
    }
    ::execv(program.c_str(), argv);
    // Reached only when execv failed, as it does not return on success.
    std::fprintf(stderr, "%scannot start %s: %s: %s\n", kMessagePrefix, whatText.c_str(), program.c_str(),
                 std::strerror(errno));
    return kExitCannotStart;
}

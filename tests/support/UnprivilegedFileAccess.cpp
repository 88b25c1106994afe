#include "support/UnprivilegedFileAccess.h"

#include <sys/fsuid.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The system calls themselves: glibc's setgroups() changes every thread of
// the process, the kernel's only the calling one.
bool setThreadGroups(const std::vector<gid_t> &groups) {
    return syscall(SYS_setgroups, groups.size(), groups.data()) == 0;
}

constexpr uid_t kUnchanged = static_cast<uid_t>(-1);

} // namespace

UnprivilegedFileAccess::UnprivilegedFileAccess() {
    if (geteuid() != 0) return;
    // A change of the file-system ids makes the process undumpable; set back
    // on the way out, so that debuggers and sanitizers may still attach.
    dumpable_ = prctl(PR_GET_DUMPABLE);
    groups_.resize(static_cast<std::size_t>(getgroups(0, nullptr)));
    if (getgroups(static_cast<int>(groups_.size()), groups_.data()) < 0 || !setThreadGroups({})) return;
    restore_ = true;
    setfsgid(kNogroup);
    setfsuid(kNobody);
    // setfsuid() reports no failure but returns the previous id: ask again.
    changed_ = static_cast<uid_t>(setfsuid(kUnchanged)) == kNobody;
}

UnprivilegedFileAccess::~UnprivilegedFileAccess() {
    if (!restore_) return;
    setfsuid(geteuid());
    setfsgid(getegid());
    setThreadGroups(groups_);
    prctl(PR_SET_DUMPABLE, dumpable_);
}

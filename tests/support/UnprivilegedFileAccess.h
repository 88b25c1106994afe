#pragma once

#include <sys/types.h>

#include <vector>

// While it lives, the calling thread's file accesses are checked as those of
// an unprivileged user, kNobody, so that a test can meet "Permission denied"
// even when it runs as root, who passes every permission check. Only the
// thread's file-system user and group (and its supplementary groups) change:
// every other thread, the process's own ids and anything not about files
// stay as they were, so the window, its painting threads and its event loop
// work as usual. As any user but root it changes nothing: that user's own
// permissions already apply.
class UnprivilegedFileAccess {
public:
    // The user and group ("nobody", "nogroup") file accesses are checked as.
    static constexpr uid_t kNobody = 65534;
    static constexpr gid_t kNogroup = 65534;

    UnprivilegedFileAccess();
    ~UnprivilegedFileAccess();
    UnprivilegedFileAccess(const UnprivilegedFileAccess &) = delete;
    UnprivilegedFileAccess &operator=(const UnprivilegedFileAccess &) = delete;

    // Whether accesses are now checked as kNobody's; false for a user other
    // than root, and if the system refused the change.
    bool changed() const { return changed_; }

private:
    bool changed_ = false;
    // Whether the destructor has ids and groups to set back.
    bool restore_ = false;
    std::vector<gid_t> groups_;
    int dumpable_ = 1;
};

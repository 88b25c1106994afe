#pragma once

#include <sys/resource.h>

// Limits the size of any file this process writes while it lives, as a full
// disk would, and makes exceeding it an error (EFBIG, "File too large")
// instead of a fatal signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

#pragma once
// Makes writes really fail in a test: while a file_size_limit lives, no file this process writes may
// grow past `bytes`; a write past it fails with EFBIG (SIGXFSZ is ignored), as on a full disk. The
// previous limit and signal handling come back at its end.
#include <csignal>

#include <sys/resource.h>

struct file_size_limit {
    rlimit previous{};
    void (*previous_handler)(int) = nullptr;
    bool set = false;  // the limit is in force

    explicit file_size_limit(rlim_t bytes)
    {
        previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &previous) == 0) {
            rlimit lim = previous;
            lim.rlim_cur = bytes;
            set = setrlimit(RLIMIT_FSIZE, &lim) == 0;
        }
    }
    ~file_size_limit()
    {
        if (set) {
            setrlimit(RLIMIT_FSIZE, &previous);
        }
        std::signal(SIGXFSZ, previous_handler);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;
};

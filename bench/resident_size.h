#pragma once
// Resident memory of this process, for the benchmarks that report peak memory.
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace bench {

// The resident size now, in kB (from /proc/self/status).
inline long resident_kb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The peak resident size so far, in kB.
inline long peak_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace bench

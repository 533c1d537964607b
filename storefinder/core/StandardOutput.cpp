#include "storefinder/core/StandardOutput.h"

#include <cstdio>
#include <mutex>

namespace vendrel {

void printLine(std::string_view line)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line: a host reading the output sees each message as it happens.
    std::fflush(stdout);
}

} // namespace vendrel

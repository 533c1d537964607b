#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "foundation/logging/Level.h"

namespace foundation::logging {

// When, at which level and from where one entry was logged. Made by the
// logging calls (and by decoding); never changed afterwards.
struct Context {
    std::chrono::system_clock::time_point date;
    Level level = Level::trace;
    bool forced = false;
    // The caller's source file name without folders and extension.
    std::string file;
    std::string function;
    std::int64_t line = 0;
    // The system identifier of the thread that made the call.
    std::uint64_t thread = 0;

    // Every key is required when reading.
    static const coding::RecordCoding<Context>& coding();
};

// "dir/Lifecycle.ext" -> "Lifecycle"; a name without extension stays as it is.
std::string fileNameWithoutExtension(std::string_view path);
// The same, as a part of the given text.
std::string_view fileNameStem(std::string_view path);

// The calling thread's system identifier (the kernel thread id).
std::uint64_t currentThreadIdentifier();

} // namespace foundation::logging

#pragma once

// What every part of TamselKit's interface shares: the export mark, the
// version symbols and the error record of operations that can fail.

#include <cstdint>
#include <string>

// Marks the names the library exports; everything else stays inside it.
#define TAMSELKIT_EXPORT __attribute__((visibility("default")))

extern "C" {
// 1.0
TAMSELKIT_EXPORT extern const double TamselKitVersionNumber;
// "@(#)PROGRAM:TamselKit  PROJECT:TamselKit-1" and a line feed.
TAMSELKIT_EXPORT extern const unsigned char TamselKitVersionString[];
}

namespace tamselkit {

// A failure as callers that only know errors see it: a domain, a code within
// it, a text for people and the failure's short name for logs.
struct Error {
    std::string domain;
    std::int64_t code = 0;
    std::string localizedDescription;
    std::string rendering;
};

} // namespace tamselkit

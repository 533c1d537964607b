#pragma once

// What every part of Enveloq's interface shares: the export mark, the version
// symbols and the error record of operations that can fail.

#include <cstdint>
#include <string>

// Marks the names the library exports; everything else stays inside it.
#define ENVELOQ_EXPORT __attribute__((visibility("default")))

extern "C" {
// 1.0
ENVELOQ_EXPORT extern const double EnveloqVersionNumber;
// "@(#)PROGRAM:Enveloq  PROJECT:Enveloq-1" and a line feed.
ENVELOQ_EXPORT extern const unsigned char EnveloqVersionString[];
}

namespace enveloq {

// A failure as callers that only know errors see it: a domain, a code within
// it and a text for people.
struct Error {
    std::string domain;
    std::int64_t code = 0;
    std::string localizedDescription;
};

} // namespace enveloq

#include "foundation/sequencing/TaskIdentifier.h"

#include <cstdio>
#include <random>

namespace foundation {

TaskIdentifier TaskIdentifier::random()
{
    // One generator per thread, seeded from the system's entropy source.
    thread_local std::mt19937_64 generator([] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }());
    TaskIdentifier identifier;
    identifier.high_ = (generator() & ~0xf000ULL) | 0x4000ULL; // version 4
    identifier.low_ = (generator() & ~(0xc0ULL << 56)) | (0x80ULL << 56); // RFC 4122 variant
    return identifier;
}

std::string TaskIdentifier::toString() const
{
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high_ >> 32),
        static_cast<unsigned>((high_ >> 16) & 0xffff), static_cast<unsigned>(high_ & 0xffff),
        static_cast<unsigned>(low_ >> 48), static_cast<unsigned long long>(low_ & 0xffffffffffffULL));
    return text;
}

} // namespace foundation

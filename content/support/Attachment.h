#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/utilities/UUID.h"

namespace vitrane::core {

// A file that travels with a package: its identity (which names its folder in the package), its
// file name and where the file lies now.
struct Attachment {
    foundation::UUID id;
    std::string displayName;
    std::filesystem::path location;

    // For the file at the path, with a new identity.
    static Attachment forFile(std::filesystem::path location);

    // Equal identities and names, and both files read whole now with the same bytes; a file that
    // cannot be read makes them unequal (even to itself).
    bool operator==(const Attachment& other) const;
    // Identity, name and location; the file is not read.
    std::size_t hash() const;
};

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::Attachment> {
    std::size_t operator()(const vitrane::core::Attachment& attachment) const { return attachment.hash(); }
};

#pragma once

#include <string>

namespace vitrane::core {

// Why a zip archive of a package was not unpacked. Nothing of a refused archive is written.
struct ArchiveError {
    enum class Kind {
        // The bytes are no zip archive minizip can read.
        notAnArchive,
        // An entry would land outside the destination (an absolute name, "..", a link, or a path
        // through a link), or has a name that cannot be a file's.
        unsafeEntry,
        // More entries, or more bytes once unpacked, than an archive may hold.
        tooLarge,
        // An entry does not unpack to what the archive announced (size, checksum, encryption).
        damaged,
        // The destination could not be written.
        writeFailed,
    };

    Kind kind = Kind::notAnArchive;
    // The entry concerned, as the archive names it; empty for the archive as a whole.
    std::string entry;

    std::string description() const
    {
        const auto named = entry.empty() ? std::string() : " (entry \"" + entry + "\")";
        switch (kind) {
        case Kind::notAnArchive:
            return "The content file is not a zip archive.";
        case Kind::unsafeEntry:
            return "The archive names a file outside its folder" + named + ".";
        case Kind::tooLarge:
            return "The archive holds more entries or bytes than allowed" + named + ".";
        case Kind::damaged:
            return "The archive is damaged" + named + ".";
        case Kind::writeFailed:
            return "The archive could not be unpacked" + named + ".";
        }
        return {};
    }

    bool operator==(const ArchiveError&) const = default;
};

} // namespace vitrane::core

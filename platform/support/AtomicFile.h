#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace platform {

struct AtomicFileOptions {
    // Permissions of the written file.
    unsigned mode = 0600;
    // When false, an existing file of the name stays and the write fails
    // with EEXIST.
    bool replaceExisting = true;
};

// Writes a whole file so that a crash leaves the old file or the new one,
// never a mix: the bytes go to a temporary file beside it
// ("<name>.tmp-XXXXXX", made exclusively, never through a link), which is
// flushed to disk, renamed into place, and the folder flushed so that the
// rename lasts too. The temporary file is locked while it is written, so
// removeStaleTemporaryFiles() leaves it alone.
std::error_code writeFileAtomically(
    const std::filesystem::path& path, std::string_view contents, AtomicFileOptions options = {});
// The same, for a file of an already open folder (so that a path swapped
// after the folder was checked cannot redirect the write).
std::error_code writeFileAtomically(
    int folder, std::string_view name, std::string_view contents, AtomicFileOptions options = {});

// Removes the temporary files that writes cut short (by a crash or a kill)
// left in the folder, for the target names the predicate accepts. Files
// still held by a writer, in this process or another, are kept. Gives how
// many were removed.
std::size_t removeStaleTemporaryFiles(
    const std::filesystem::path& folder, const std::function<bool(std::string_view target)>& isTarget);

// The target of a temporary file's name ("a.json" for "a.json.tmp-Ab12Cd"),
// or empty when the name is not one of a temporary file.
std::string_view temporaryFileTarget(std::string_view fileName);

} // namespace platform

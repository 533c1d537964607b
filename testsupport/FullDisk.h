#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "testsupport/TempFolder.h"

namespace testsupport {

// A place whose disk a test can fill and free again. Where the test may mount
// file systems, it is a small tmpfs of its own and fill() takes its last free
// byte: writes then fail with ENOSPC, cut short where a page was still free.
// Elsewhere (a container without the right to mount, or with
// VITRANE_TEST_NO_MOUNT set) it is an ordinary folder and fill() lowers the
// process's file-size limit to fillLimit bytes: the kernel then cuts writes
// short at that offset and fails them with EFBIG. Either way a write of more
// than fillLimit bytes, or past that offset, fails while the disk is full.
class FullDisk {
public:
    static constexpr std::size_t fillLimit = 4096;

    explicit FullDisk(std::size_t bytes = 512 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool isMounted() const { return mounted_; }

    void fill();
    void free();

private:
    TempFolder folder_{"full-disk"};
    std::filesystem::path path_;
    bool mounted_ = false;
    bool full_ = false;
};

} // namespace testsupport

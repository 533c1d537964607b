#include "testsupport/FullDisk.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr const char* fillerName = ".filler";

} // namespace

FullDisk::FullDisk(std::size_t bytes)
    : path_(folder_.path() / "disk")
{
    std::filesystem::create_directory(path_);
    if (!std::getenv("VITRANE_TEST_NO_MOUNT")) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options.c_str()) == 0;
    }
}

FullDisk::~FullDisk()
{
    free();
    if (mounted_) {
        ::umount2(path_.c_str(), MNT_DETACH);
    }
}

void FullDisk::fill()
{
    if (full_) {
        return;
    }
    full_ = true;
    if (!mounted_) {
        // Writes past the limit raise SIGXFSZ, which would end the test.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fillLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return;
    }
    const int file = ::open((path_ / fillerName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        throw std::runtime_error("cannot make the filler file");
    }
    // Large blocks first, then single bytes, until not one more fits.
    static const char block[64 * 1024] = {};
    for (std::size_t size = sizeof block; size > 0; size /= 2) {
        while (::write(file, block, size) == static_cast<ssize_t>(size)) { }
    }
    ::fsync(file);
    ::close(file);
}

void FullDisk::free()
{
    if (!full_) {
        return;
    }
    full_ = false;
    if (!mounted_) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return;
    }
    std::filesystem::remove(path_ / fillerName);
}

} // namespace testsupport

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// An open file descriptor that closes itself. Move-only; an empty one holds -1.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) noexcept
        : descriptor_(descriptor)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1))
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    // open(2) and openat(2), retried when a signal interrupts them; empty on
    // failure, with errno set.
    static FileDescriptor open(const char* path, int flags, unsigned mode = 0);
    static FileDescriptor openAt(int folder, const char* name, int flags, unsigned mode = 0);

    int get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }

    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(descriptor_, -1); }
    // Closes the held descriptor (errors ignored) and takes the given one.
    void reset(int descriptor = -1) noexcept;
    // Closes now; 0, or the errno of a failed close (a late write error on
    // some file systems). Never retried: Linux has released the descriptor.
    int close() noexcept;

    // Every byte, retrying short writes and interruptions; 0 or the errno.
    int writeAll(std::string_view bytes) const;
    // Appends everything up to the end of the file; 0 or the errno.
    int readAll(std::string& out) const;
    // Reads at `offset` without moving the file position, up to `count` bytes
    // (fewer only at the end of the file), retrying short reads and
    // interruptions; `bytesRead` tells how many. 0 or the errno.
    int readAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& bytesRead) const;

private:
    int descriptor_ = -1;
};

} // namespace platform

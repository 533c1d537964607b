#include "platform/support/ZeroedPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace platform {

ZeroedPages::ZeroedPages(std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = (bytes + page - 1) / page * page;
    if (size_ == 0)
        size_ = page;
    void* const mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    data_ = mapped;
}

ZeroedPages::~ZeroedPages()
{
    munmap(data_, size_);
}

} // namespace platform

#pragma once

#include <cstddef>

namespace platform {

// Memory of zeros straight from the system, outside the allocator's heaps: a page is made resident
// only when first touched, and given back whole when the object goes. For a large table that must
// start as zeros but fills slowly (a ring that is used from its front), so that its size is not
// paid for at the start; the allocator's heap would have it resident at once (its calloc writes
// the zeros, or a huge page around it is resident whole). Throws std::bad_alloc when the system
// refuses.
class ZeroedPages {
public:
    explicit ZeroedPages(std::size_t bytes);
    ~ZeroedPages();
    ZeroedPages(const ZeroedPages&) = delete;
    ZeroedPages& operator=(const ZeroedPages&) = delete;

    // Aligned to a page; `size()` bytes, at least those asked.
    void* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace platform

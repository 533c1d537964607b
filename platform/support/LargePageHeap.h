#pragma once

#include <cstddef>

namespace platform {

// Backs the first `bytes` of the allocator's main heap with transparent huge pages, where the
// system gives them on request (transparent_hugepage "madvise", the default of most
// distributions, or "always"). A program that builds its content and page at the start touches
// a hundred megabytes of fresh heap; on a virtual machine each 4 KiB page's first touch costs a
// fault of several microseconds, a third or more of the CPU time to the first frame. With 2 MiB
// pages those faults are 512 times fewer. Each huge page touched is resident whole, so the
// advised part is kept to what a start fills (48 MiB: the program's first page of 2,000 nodes and
// 20,000 content entries reaches about 43 MiB of live heap); the heap grows in ordinary pages
// beyond it.
//
// Call it first thing in main(), before threads start. The heap is extended once by `bytes` of
// address space (memory only once touched) and advised. The allocator stops adjusting its mmap
// and trim thresholds by itself once its padding is set, so they are set where it would take
// them: blocks under 32 MiB from the heap (its own ceiling), free memory at the top of the heap
// given back beyond `bytes` and 8 MiB (its own ceiling is 64 MiB). Returns the bytes advised:
// none under the sanitizers' allocators, with another C library, or when the system refuses.
std::size_t useLargePagesForHeap(std::size_t bytes = std::size_t{48} << 20);

// Gives back to the system the memory the allocator holds free: inside each of its heaps (the
// main one and each thread's), not only at their tops. Blocks under the mmap threshold above come
// from those heaps; a heap keeps what its threads freed for their next blocks. A screensaver's
// video frames (a few MiB each) are made and freed by its streaming threads, new ones each spell,
// so spell after spell the threads' heaps keep more free memory resident. Takes a few
// milliseconds; call it after such work has ended, not in a frame. Returns whether memory was
// given back (never under the sanitizers' allocators or another C library).
bool releaseFreeHeapMemory();

} // namespace platform

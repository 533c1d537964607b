#pragma once

namespace foundation {

// OpenSSL frees its global state in an exit handler of its own. Work still running on a pool
// thread when a program exits (a certificate check on a SIGTERM during the start, say) would then
// use freed state and crash the exit. A program calls this first thing in main, before any
// thread: OpenSSL's state then lasts until the process is gone. Where OpenSSL is loaded on its
// first use (lazy_crypto), the loader asks the same before any call reaches it, and this does
// nothing.
void keepCryptoLibraryUntilExit();

} // namespace foundation

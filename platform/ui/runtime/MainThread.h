#pragma once

namespace platform::ui {

// The live tree, the host and the picture cache belong to the main thread.
// Debug builds stop with a message naming `what` when it is used from another
// thread, where it would otherwise race the main thread and crash far from here.
#ifdef NDEBUG
inline void requireMainThread(const char*)
{
}
#else
void requireMainThread(const char* what);
#endif

} // namespace platform::ui

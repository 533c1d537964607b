#pragma once

namespace vitrane::app {

// The store mode the store-status manager derives from the store's hours: the content shows in
// `normal`, a black cover hides it in `blackout` (outside opening hours) and a cover with a
// message in `quietHours` (a quiet-hours store's night window).
enum class StoreStatusMode { blackout, quietHours, normal };

} // namespace vitrane::app

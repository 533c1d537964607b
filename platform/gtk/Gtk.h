#pragma once

namespace platform::gtk {

// Initialises GTK on the main thread the first time it is called. Returns
// false when no display can be opened (a headless machine); windows and web
// views then cannot be made, headless rendering still works.
bool initializeGtk();

} // namespace platform::gtk

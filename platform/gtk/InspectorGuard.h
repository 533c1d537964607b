#pragma once

namespace platform::gtk {

// The toolkit's interactive inspector edits any window's widgets, styles and actions live: on a
// kiosk that is a way out for whoever stands at the keyboard. These keep it shut.

// Takes "interactive" out of GTK_DEBUG, so the toolkit does not open its inspector as it starts.
// Call before the toolkit is initialised, before any thread could read the environment. Returns
// whether it was asked for, so the program can open it later where it trusts the computer
// (openInspector).
bool refuseInteractiveDebugging();

// From now on every window of the process, those open now and those opened later, swallows the
// inspector's keys (Control-Shift-I, Control-Shift-D) before the toolkit's own bindings see them.
// Main thread, after the toolkit is initialised; calls after the first do nothing.
void keepInspectorKeysClosed();

// Whether GTK_DEBUG asked for the inspector when refuseInteractiveDebugging took it out.
bool interactiveDebuggingAsked();

// Opens the toolkit's inspector, as GTK_DEBUG=interactive would: for a computer the program
// trusts (a configuration profile is installed).
void openInspector();

} // namespace platform::gtk

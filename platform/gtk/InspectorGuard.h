#pragma once

namespace platform::gtk {

// The toolkit's interactive inspector edits any window's widgets, styles and actions live: on a
// kiosk that is a way out for whoever stands at the keyboard. These keep it shut.

// Takes the inspector out of GTK_DEBUG, read as the toolkit reads it (any case, any separator,
// "all"), so the toolkit does not open it as it starts; the other flags stay. Call before the
// toolkit is initialised, before any thread could read the environment. Returns whether it was
// asked for, so the program can open it later where it trusts the computer (openInspector).
bool refuseInteractiveDebugging();

// From now on every window of the process, those open now and those opened later, swallows the
// keys the toolkit and the web engine bind to windows of their own (the inspector's
// Control-Shift-I and Control-Shift-D, the menus' Menu and Shift-F10, the emoji chooser's
// Control-period and Control-semicolon) before their own bindings or a web page see them.
// Main thread, after the toolkit is initialised; calls after the first do nothing.
void keepInspectorKeysClosed();

// Whether GTK_DEBUG asked for the inspector when refuseInteractiveDebugging took it out.
bool interactiveDebuggingAsked();

// Opens the toolkit's inspector, as GTK_DEBUG=interactive would: for a computer the program
// trusts (a configuration profile is installed).
void openInspector();

} // namespace platform::gtk

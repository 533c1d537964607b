#pragma once

namespace vitrane::app {

// The program's run: takes the launch arguments into the standard defaults, creates the lifecycle
// (which starts its first sequence) and runs the application on the GTK host, with no window of its
// own, until SIGTERM or SIGINT arrives or the lifecycle ends the process. Returns the exit status.
int runVitraneProgram(int argc, char** argv);

} // namespace vitrane::app

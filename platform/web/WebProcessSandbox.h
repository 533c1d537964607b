#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::web {

// What decides whether WebKit can start its web processes. WebKit runs each one, and the D-Bus
// proxy beside it, in a bubblewrap sandbox: new user, mount, process, network, host name and IPC
// namespaces. Where those cannot be made (a chroot, a container, a kernel or security policy that
// forbids unprivileged user namespaces) or bubblewrap is missing, WebKit ends the whole program at
// its first web process ("Failed to fully launch dbus-proxy", status 133), before anything shows.
struct SandboxSetting {
    // WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS as the environment has it: any value but "0" makes
    // WebKit start its processes without the sandbox, which then needs nothing here.
    std::optional<std::string> disableVariable;
    // Inside a flatpak, WebKit starts its processes through the flatpak portal instead.
    bool insideFlatpak = false;
    // The bubblewrap WebKit was built to run.
    std::filesystem::path bubblewrap = "/usr/bin/bwrap";
};

struct SandboxProbe {
    bool starts = true;
    // Why it cannot start: bubblewrap's own words, or why it did not run.
    std::string reason;
};

// Runs bubblewrap with the namespaces and mounts WebKit's launcher asks it for, around a program
// that does nothing, and says whether it started. Blocks for the few milliseconds that takes.
SandboxProbe probeWebProcessSandbox(const SandboxSetting& setting);

// Reads the environment, probes once and says why in the log, once, when web processes cannot
// start: then no web view may be made. The sandbox is never turned off here: a page from the
// network would run unconfined. Main thread; the first call decides.
std::optional<std::string> webProcessSandboxProblem();

} // namespace platform::web

#pragma once

#include <string>

#include "testsupport/TempFolder.h"

namespace testsupport {

// A message bus of the test's own: a dbus-daemon started for it, without service activation, so
// that tests running side by side never meet each other's stand-ins and nothing answers on it but
// what the test starts. The daemon is a direct child of the test: it goes with the object, and
// with the test's process if that dies first, and no helper process outlives the test holding its
// output open.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    TempFolder folder_{"vitrane-bus"};
    int pid_ = -1;
    std::string address_;
};

} // namespace testsupport

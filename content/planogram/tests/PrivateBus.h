#pragma once

#include <string>

typedef struct _GTestDBus GTestDBus;

namespace vitrane::core::testing {

// A message bus of the test's own (a dbus-daemon started for it), so that tests running
// side by side never meet each other's stand-ins or find a name owned by another test.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }

private:
    GTestDBus* bus_ = nullptr;
    std::string address_;
};

} // namespace vitrane::core::testing

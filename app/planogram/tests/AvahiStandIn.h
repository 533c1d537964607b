#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "testsupport/DBusStandIn.h"

namespace vitrane::app::testing {

// Avahi's D-Bus server on the test's private bus: entry groups and service browsers of
// one local network where every committed service lives on 127.0.0.1. Browsers hear of
// services committed before and after they start (the first ones before their path is
// returned, as a fast daemon may send them).
class AvahiStandIn {
public:
    struct Entry {
        std::string path;
        std::string name;
        std::string type;
        std::uint16_t port = 0;
        bool committed = false;
        bool freed = false;
    };

    explicit AvahiStandIn(const std::string& busAddress);
    bool ok() const { return ok_; }
    std::vector<Entry> entries() const;

private:
    void announce(const Entry& entry, const char* signal, const std::string& browser);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<std::pair<std::string, std::string>> browsers_; // path, type
    int groupsMade_ = 0;
    int browsersMade_ = 0;
    bool ok_ = false;
    // Last, so that it goes first: its thread runs the methods above, which use the state above,
    // and it ends that thread before the state goes.
    testsupport::DBusStandIn service_;
};

} // namespace vitrane::app::testing

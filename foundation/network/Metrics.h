#pragma once

#include <optional>
#include <string>

namespace foundation::network {

// The phase times of one transfer as the transport reports them, in seconds on one time line
// (for libcurl: seconds since the transfer started). A phase the transfer skipped (a reused
// connection has no lookup or connect) has no times.
struct TransactionMetrics {
    std::optional<double> domainLookupStart;
    std::optional<double> domainLookupEnd;
    std::optional<double> connectStart;
    std::optional<double> connectEnd;
    std::optional<double> secureConnectionStart;
    std::optional<double> secureConnectionEnd;
    std::optional<double> requestStart;
    std::optional<double> requestEnd;
    std::optional<double> responseStart;
    std::optional<double> responseEnd;
};

// The timing summary of one finished request, in seconds.
struct Metrics {
    std::optional<double> domainLookupTimeInterval;
    std::optional<double> tcpConnectionTimeInterval;
    std::optional<double> tlsSecurityHandshakeTimeInterval;
    std::optional<double> requestResourceTimeInterval;
    std::optional<double> responseTimeInterval;
    double taskInterval = 0;

    Metrics() = default;
    // Each interval is its phase's end minus its start, absent when either is missing.
    Metrics(const TransactionMetrics& transaction, double taskInterval);

    // "[METRICS]\n[Total TimeInterval] :: 1.5000"
    std::string description() const;
    // Every phase on its own line; a missing one leaves its line ending in ":: ".
    std::string detailedDescription() const;

    bool operator==(const Metrics&) const = default;
};

} // namespace foundation::network

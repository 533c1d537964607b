#include "foundation/network/Metrics.h"

#include <charconv>

namespace foundation::network {

namespace {

std::optional<double> interval(const std::optional<double>& start, const std::optional<double>& end)
{
    if (!end || !start)
        return std::nullopt;
    return *end - *start;
}

// Four decimals with a full stop, whatever the process locale says.
std::string fixed4(double seconds)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 4);
    return std::string(buffer, result.ptr);
}

std::string line(const char* label, const std::optional<double>& seconds)
{
    return std::string(label) + " :: " + (seconds ? fixed4(*seconds) : std::string());
}

} // namespace

Metrics::Metrics(const TransactionMetrics& transaction, double taskInterval)
    : domainLookupTimeInterval(interval(transaction.domainLookupStart, transaction.domainLookupEnd))
    , tcpConnectionTimeInterval(interval(transaction.connectStart, transaction.connectEnd))
    , tlsSecurityHandshakeTimeInterval(interval(transaction.secureConnectionStart, transaction.secureConnectionEnd))
    , requestResourceTimeInterval(interval(transaction.requestStart, transaction.requestEnd))
    , responseTimeInterval(interval(transaction.responseStart, transaction.responseEnd))
    , taskInterval(taskInterval)
{
}

std::string Metrics::description() const
{
    return "[METRICS]\n" + line("[Total TimeInterval]", taskInterval);
}

std::string Metrics::detailedDescription() const
{
    return "[METRICS]\n" + line("[Domain Lookup TimeInterval]", domainLookupTimeInterval) + "\n"
        + line("[TCP Connection TimeInterval]", tcpConnectionTimeInterval) + "\n"
        + line("[Security Handshake TimeInterval]", tlsSecurityHandshakeTimeInterval) + "\n"
        + line("[Request Resource TimeInterval]", requestResourceTimeInterval) + "\n"
        + line("[Response TimeInterval]", responseTimeInterval) + "\n" + line("[Total TimeInterval]", taskInterval);
}

} // namespace foundation::network

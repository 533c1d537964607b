#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vitrane::core {

// The workflow status of a package. Records that store one hold its raw text and read it back
// with fromRawValue(); statuses order by their rank, not by their declaration.
enum class PackageStatus {
    local,
    draft,
    review,
    approved,
    rejected,
    deleted,
    archived,
    canceled,
    live,
    failed,
    submitted,
    accepted,
    finalReview,
};

// Declaration order.
const std::array<PackageStatus, 13>& allPackageStatuses();

// "LOCAL", "IN-REVIEW", "CANCELLED", ...
std::string_view rawValue(PackageStatus status);
// The status whose raw text equals the text exactly; none for any other text.
std::optional<PackageStatus> packageStatusFromRawValue(std::string_view text);
// Local 0 ... rejected 4, cancelled 5 ... final review 10, deleted 11, archived 12.
int rank(PackageStatus status);
// The raw text with "-" as a blank, title-cased for the current locale ("In Review").
std::string displayName(PackageStatus status);

inline bool operator<(PackageStatus a, PackageStatus b)
{
    return rank(a) < rank(b);
}
inline bool operator>(PackageStatus a, PackageStatus b)
{
    return b < a;
}
inline bool operator<=(PackageStatus a, PackageStatus b)
{
    return !(b < a);
}
inline bool operator>=(PackageStatus a, PackageStatus b)
{
    return !(a < b);
}

} // namespace vitrane::core

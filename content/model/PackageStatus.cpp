#include "content/model/PackageStatus.h"

#include <utility>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vitrane::core {

namespace {

struct StatusRow {
    PackageStatus status;
    std::string_view raw;
    int rank;
};

// Declaration order; "CANCELLED" ranks right after "REJECTED", deleted and archived last.
constexpr StatusRow rows[] = {
    {PackageStatus::local, "LOCAL", 0},
    {PackageStatus::draft, "DRAFT", 1},
    {PackageStatus::review, "IN-REVIEW", 2},
    {PackageStatus::approved, "APPROVED", 3},
    {PackageStatus::rejected, "REJECTED", 4},
    {PackageStatus::deleted, "DELETED", 11},
    {PackageStatus::archived, "ARCHIVED", 12},
    {PackageStatus::canceled, "CANCELLED", 5},
    {PackageStatus::live, "LIVE", 6},
    {PackageStatus::failed, "FAILED", 7},
    {PackageStatus::submitted, "SUBMITTED", 8},
    {PackageStatus::accepted, "ACCEPTED", 9},
    {PackageStatus::finalReview, "FINAL-REVIEW", 10},
};

const StatusRow& row(PackageStatus status)
{
    return rows[static_cast<std::size_t>(status)];
}

} // namespace

const std::array<PackageStatus, 13>& allPackageStatuses()
{
    static const std::array<PackageStatus, 13> all = [] {
        std::array<PackageStatus, 13> statuses{};
        for (std::size_t i = 0; i < statuses.size(); ++i)
            statuses[i] = rows[i].status;
        return statuses;
    }();
    return all;
}

std::string_view rawValue(PackageStatus status)
{
    return row(status).raw;
}

std::optional<PackageStatus> packageStatusFromRawValue(std::string_view text)
{
    for (const auto& entry : rows) {
        if (entry.raw == text)
            return entry.status;
    }
    return std::nullopt;
}

int rank(PackageStatus status)
{
    return row(status).rank;
}

std::string displayName(PackageStatus status)
{
    std::string words(rawValue(status));
    for (auto& c : words) {
        if (c == '-')
            c = ' ';
    }
    auto text = icu::UnicodeString::fromUTF8(words);
    // No break iterator: ICU's word breaks for the locale.
    text.toTitle(nullptr, icu::Locale::getDefault());
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace vitrane::core

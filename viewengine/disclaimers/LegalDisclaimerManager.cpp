#include "viewengine/disclaimers/LegalDisclaimerManager.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include "platform/notifications/NotificationCenter.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

namespace {

// Whether `earlier` lies strictly before `later` in reading order.
bool summaryReadsBefore(const LegalDisclaimerSummary& earlier, const LegalDisclaimerSummary& later)
{
    return earlier < later;
}

// The number formatter of a locale, made once per thread (texts ask for their numbers on every
// evaluation; making a formatter costs far more than formatting). Null where ICU makes none.
const icu::NumberFormat* numberFormatter(const std::string& localeIdentifier)
{
    thread_local std::map<std::string, std::unique_ptr<icu::NumberFormat>, std::less<>> formatters;
    if (const auto found = formatters.find(localeIdentifier); found != formatters.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const auto locale = icu::Locale::createCanonical(localeIdentifier.c_str());
    std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createInstance(locale, status));
    if (U_FAILURE(status))
        formatter.reset();
    if (formatter) {
        formatter->setGroupingUsed(false);
        formatter->setMaximumFractionDigits(0);
    }
    return formatters.emplace(localeIdentifier, std::move(formatter)).first->second.get();
}

} // namespace

const std::string& LegalDisclaimerManager::legalDisclaimersUpdatedNotification()
{
    static const std::string name = "LegalDisclaimerManager.legalDisclaimersUpdated";
    return name;
}

LegalDisclaimerManager::LegalDisclaimerManager(std::shared_ptr<ViewData> rootView)
    : rootView_(std::move(rootView))
{
    if (rootView_)
        registerViewDataIDs(*rootView_);
}

LegalDisclaimerManager::~LegalDisclaimerManager() = default;

bool LegalDisclaimerManager::ViewDataIDs::contains(std::string_view text) const
{
    // Only the identifier's own text form names it, as in a dictionary keyed by that text.
    const auto identifier = foundation::UUID::fromString(text);
    return identifier && identifiers_.contains(*identifier) && identifier->uuidString() == text;
}

void LegalDisclaimerManager::registerViewDataID(const ViewData& node)
{
    allViewDataIDs_.identifiers_.insert(node.identifier());
}

void LegalDisclaimerManager::unregisterViewDataID(const ViewData& node)
{
    allViewDataIDs_.identifiers_.erase(node.identifier());
}

void LegalDisclaimerManager::registerViewDataIDs(const ViewData& node)
{
    registerViewDataID(node);
    node.visitDescendants([this](ViewData& descendant) { registerViewDataID(descendant); });
}

void LegalDisclaimerManager::unregisterViewDataIDs(const ViewData& node)
{
    unregisterViewDataID(node);
    node.visitDescendants([this](ViewData& descendant) { unregisterViewDataID(descendant); });
}

void LegalDisclaimerManager::cover(std::shared_ptr<ViewData> rootView)
{
    reset();
    rootView_ = std::move(rootView);
    if (rootView_)
        registerViewDataIDs(*rootView_);
}

void LegalDisclaimerManager::addDisclaimerSummary(const LegalDisclaimerSummary& summary)
{
    auto summaries = sortedDisclaimers_;
    const auto sameTokens = [&](const LegalDisclaimerSummary& other) { return other.tokens == summary.tokens; };
    const auto existing = std::find_if(summaries.begin(), summaries.end(), sameTokens);
    const bool found = existing != summaries.end();
    if (summary.isInACollection) {
        // Items of one template report the same tokens: the earliest position stands for them all.
        if (found && summaryReadsBefore(*existing, summary))
            return;
        std::erase_if(summaries, sameTokens);
    } else if (found) {
        if (existing->viewId != summary.viewId && summaryReadsBefore(*existing, summary))
            return;
        std::erase_if(summaries, sameTokens);
    } else {
        // The view's tokens changed: its earlier summary goes.
        std::erase_if(summaries, [&](const LegalDisclaimerSummary& other) { return other.viewId == summary.viewId; });
    }
    summaries.push_back(summary);
    updateDisclaimers(std::move(summaries));
}

void LegalDisclaimerManager::updateDisclaimers(std::vector<LegalDisclaimerSummary> summaries)
{
    std::stable_sort(summaries.begin(), summaries.end());
    if (summaries == sortedDisclaimers_)
        return;
    sortedDisclaimers_ = std::move(summaries);
    std::vector<LegalDisclaimerToken> tokens;
    for (const auto& summary : sortedDisclaimers_)
        tokens.insert(tokens.end(), summary.tokens.begin(), summary.tokens.end());
    const bool changed = tokens != allSortedDisclaimerTokens_;
    allSortedDisclaimerTokens_ = std::move(tokens);
    if (changed) {
        platform::NotificationCenter::defaultCenter().post(
            legalDisclaimersUpdatedNotification(), platform::AnyObject::value(id_));
    }
}

bool LegalDisclaimerManager::containsViewDataID(const ViewData& node) const
{
    return allViewDataIDs_.contains(node.identifier());
}

void LegalDisclaimerManager::reset()
{
    updateDisclaimers({});
    allViewDataIDs_.identifiers_.clear();
}

std::size_t LegalDisclaimerManager::numberOfDisclaimers() const
{
    return allSortedDisclaimerTokens_.size();
}

std::optional<std::size_t> LegalDisclaimerManager::index(std::string_view token) const
{
    const auto found = std::find_if(allSortedDisclaimerTokens_.begin(), allSortedDisclaimerTokens_.end(),
        [&](const LegalDisclaimerToken& entry) { return entry.token == token; });
    if (found == allSortedDisclaimerTokens_.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - allSortedDisclaimerTokens_.begin());
}

std::vector<std::string> LegalDisclaimerManager::allTokenBindings() const
{
    std::vector<std::string> bindings;
    bindings.reserve(allSortedDisclaimerTokens_.size());
    for (const auto& entry : allSortedDisclaimerTokens_)
        bindings.push_back(entry.tokenBinding);
    return bindings;
}

std::optional<std::string> LegalDisclaimerManager::tokenBinding(std::ptrdiff_t position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= allSortedDisclaimerTokens_.size())
        return std::nullopt;
    return allSortedDisclaimerTokens_[static_cast<std::size_t>(position)].tokenBinding;
}

std::optional<std::string> LegalDisclaimerManager::superscriptNumber(
    std::string_view token, const std::string& localeIdentifier) const
{
    auto text = number(token, localeIdentifier);
    if (!text)
        return std::nullopt;
    return "<sup>" + *text + "</sup>";
}

std::optional<std::string> LegalDisclaimerManager::number(
    std::string_view token, const std::string& localeIdentifier) const
{
    const auto position = index(token);
    if (!position)
        return std::nullopt;
    return formattedNumber(*position, localeIdentifier);
}

std::string LegalDisclaimerManager::formattedNumber(std::size_t position, const std::string& localeIdentifier) const
{
    const auto value = static_cast<std::int64_t>(position) + 1;
    const auto* formatter = numberFormatter(localeIdentifier);
    if (!formatter)
        return std::to_string(value);
    icu::UnicodeString formatted;
    formatter->format(value, formatted);
    std::string text;
    formatted.toUTF8String(text);
    return text.empty() ? std::to_string(value) : text;
}

} // namespace vitrane::ui

#pragma once

#include <span>
#include <string>
#include <string_view>

#include "viewengine/conditions/ConditionEvaluator.h"

namespace vitrane::ui {

// The evaluators of the condition types. Each is used through evaluator(type); the classes are
// declared here for what some of them offer beyond the interface and for tests.

// Decides a condition whose value and comparator are valid.
using ConditionDecision
    = bool (*)(std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider);

// Validation shared by most types: a supported comparator, then a non-empty value. Text: name,
// symbol and value.
class StandardConditionEvaluator : public ConditionEvaluator {
public:
    StandardConditionEvaluator(
        std::string_view name, std::span<const ConditionComparator> supported, ConditionDecision decision)
        : ConditionEvaluator(name, supported)
        , decision_(decision)
    {
    }
    std::string expression(std::string_view value, ConditionComparator comparator) const override;
    std::optional<ConditionEvaluationError> validationError(
        std::string_view value, ConditionComparator comparator) const override;

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override
    {
        return decision_(value, comparator, contentProvider);
    }

private:
    ConditionDecision decision_;
};

// Types that take no value and no comparator but none. Text: the name alone.
class UnaryConditionEvaluator : public ConditionEvaluator {
public:
    using Decision = bool (*)(const ContentProvider& contentProvider);

    // Supports only none.
    UnaryConditionEvaluator(std::string_view name, Decision decision);
    std::string expression(std::string_view value, ConditionComparator comparator) const override;
    std::optional<ConditionEvaluationError> validationError(
        std::string_view value, ConditionComparator comparator) const override;

protected:
    bool decide(std::string_view, ConditionComparator, const ContentProvider& contentProvider) const override
    {
        return decision_(contentProvider);
    }

private:
    Decision decision_;
};

// ---- device and environment (DeviceConditionEvaluators.cpp)

// The store's country code equals the value, or one of a "|"-separated list.
class GeoConditionEvaluator final : public StandardConditionEvaluator {
public:
    GeoConditionEvaluator();
    std::string expression(std::string_view value, ConditionComparator comparator) const override;
};

// The device's product code, or the current product's, is named by a dotted code (or one of a
// list). A shorter code names every code that continues it after a ".".
class DeviceConditionEvaluator final : public ConditionEvaluator {
public:
    DeviceConditionEvaluator();
    std::string expression(std::string_view value, ConditionComparator comparator) const override;
    std::optional<ConditionEvaluationError> validationError(
        std::string_view value, ConditionComparator comparator) const override;

    // Whether the candidate code names the device the provider's package is made for, ignoring
    // letter case. An empty code on either side names nothing.
    static bool matchesDevice(std::string_view candidate, const ContentProvider& contentProvider);

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

// The package's current locale identifier equals the value, ignoring letter case.
class LocaleConditionEvaluator final : public StandardConditionEvaluator {
public:
    LocaleConditionEvaluator();
};

// The shared display orientation's text ("Portrait", "Landscape") equals the value exactly.
class OrientationConditionEvaluator final : public StandardConditionEvaluator {
public:
    OrientationConditionEvaluator();
};

// Nothing tells what the value would be compared with: a valid condition never holds.
class SizeCategoryEvaluator final : public StandardConditionEvaluator {
public:
    SizeCategoryEvaluator();
};

// Always holds.
class IsRunningOnDeviceConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsRunningOnDeviceConditionEvaluator();
};

// Never holds.
class IsNotRunningOnDeviceConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsNotRunningOnDeviceConditionEvaluator();
};

// Whether the provider says the screen reader runs.
class IsScreenReaderRunningConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsScreenReaderRunningConditionEvaluator();
};

class IsScreenReaderNotRunningConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsScreenReaderNotRunningConditionEvaluator();
};

// Whether the shared export state says an export is running.
class IsExportingConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsExportingConditionEvaluator();
};

class IsNotExportingConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsNotExportingConditionEvaluator();
};

// ---- collections (CollectionConditionEvaluators.cpp)

// The number of items of a collection, compared with a count: value "count|collection".
class CollectionCountConditionEvaluator final : public ConditionEvaluator {
public:
    CollectionCountConditionEvaluator();
    std::string expression(std::string_view value, ConditionComparator comparator) const override;
    std::optional<ConditionEvaluationError> validationError(
        std::string_view value, ConditionComparator comparator) const override;

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

// The identifier of the item the provider serves equals the value.
class CollectionItemIdentifierConditionEvaluator final : public StandardConditionEvaluator {
public:
    CollectionItemIdentifierConditionEvaluator();
};

// The 0-based position of the served item among all items, compared with the value. Without a
// position, or with a value that is not an integer, the condition does not hold.
class IndexConditionEvaluator final : public StandardConditionEvaluator {
public:
    IndexConditionEvaluator();
};

class IsFirstItemConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsFirstItemConditionEvaluator();
};

class IsLastItemConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsLastItemConditionEvaluator();
};

// ---- content (ContentConditionEvaluator.cpp)

// Bound content: its text equals an expected text ("text|identifier", or "&other|identifier"
// to expect the text bound to another identifier), or content is bound at all.
class ContentConditionEvaluator final : public ConditionEvaluator {
public:
    ContentConditionEvaluator();
    std::string expression(std::string_view value, ConditionComparator comparator) const override;
    std::optional<ConditionEvaluationError> validationError(
        std::string_view value, ConditionComparator comparator) const override;

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

// ---- always and never: value and comparator are ignored when evaluating (not when validating).

class AnyConditionEvaluator final : public UnaryConditionEvaluator {
public:
    AnyConditionEvaluator();
    foundation::Result<bool, ConditionEvaluationError> evaluate(
        std::string_view, ConditionComparator, const ContentProvider&) const override;
};

class NeverConditionEvaluator final : public UnaryConditionEvaluator {
public:
    NeverConditionEvaluator();
    foundation::Result<bool, ConditionEvaluationError> evaluate(
        std::string_view, ConditionComparator, const ContentProvider&) const override;
};

} // namespace vitrane::ui

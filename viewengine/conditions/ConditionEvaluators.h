#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "viewengine/conditions/ConditionEvaluator.h"

namespace vitrane::ui {

// The evaluators of the condition types. Each is used through evaluator(type); the classes are
// declared here for what some of them offer beyond the interface and for tests.

// Validation shared by most types: a supported comparator, then a non-empty value. Text: name,
// symbol and value.
class StandardConditionEvaluator : public ConditionEvaluator {
public:
    constexpr StandardConditionEvaluator(std::string_view name, std::span<const ConditionComparator> supported)
        : ConditionEvaluator(name)
        , supported_(supported)
    {
    }
    std::span<const ConditionComparator> supportedComparators() const override { return supported_; }
    std::string expression(std::string_view value, ConditionComparator comparator) const override;
    std::optional<ConditionEvaluationError> validationError(
        std::string_view value, ConditionComparator comparator) const override;

private:
    std::span<const ConditionComparator> supported_;
};

// Types that take no value and no comparator but none. Text: the name alone.
class UnaryConditionEvaluator : public ConditionEvaluator {
public:
    using ConditionEvaluator::ConditionEvaluator;
    std::span<const ConditionComparator> supportedComparators() const override;
    std::string expression(std::string_view value, ConditionComparator comparator) const override;
    std::optional<ConditionEvaluationError> validationError(
        std::string_view value, ConditionComparator comparator) const override;
};

// ---- device and environment

// The store's country code equals the value, or one of a "|"-separated list.
class GeoConditionEvaluator final : public StandardConditionEvaluator {
public:
    GeoConditionEvaluator();
    std::string expression(std::string_view value, ConditionComparator comparator) const override;

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

// The device's product code, or the current product's, is named by a dotted code (or one of a
// list). A shorter code names every code that continues it after a ".".
class DeviceConditionEvaluator final : public ConditionEvaluator {
public:
    DeviceConditionEvaluator();
    std::span<const ConditionComparator> supportedComparators() const override;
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

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

// The shared display orientation's text ("Portrait", "Landscape") equals the value exactly.
class OrientationConditionEvaluator final : public StandardConditionEvaluator {
public:
    OrientationConditionEvaluator();

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

// Nothing tells what the value would be compared with: a valid condition never holds.
class SizeCategoryEvaluator final : public StandardConditionEvaluator {
public:
    SizeCategoryEvaluator();

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

class IsRunningOnDeviceConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsRunningOnDeviceConditionEvaluator();

protected:
    bool decide(std::string_view, ConditionComparator, const ContentProvider&) const override { return true; }
};

class IsNotRunningOnDeviceConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsNotRunningOnDeviceConditionEvaluator();

protected:
    bool decide(std::string_view, ConditionComparator, const ContentProvider&) const override { return false; }
};

class IsScreenReaderRunningConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsScreenReaderRunningConditionEvaluator();

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

class IsScreenReaderNotRunningConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsScreenReaderNotRunningConditionEvaluator();

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

// Whether the shared export state says an export is running.
class IsExportingConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsExportingConditionEvaluator();

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

class IsNotExportingConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsNotExportingConditionEvaluator();

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

// ---- collections

// The number of items of a collection, compared with a count: value "count|collection".
class CollectionCountConditionEvaluator final : public ConditionEvaluator {
public:
    CollectionCountConditionEvaluator();
    std::span<const ConditionComparator> supportedComparators() const override;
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

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

// The 0-based position of the served item among all items, compared with the value.
class IndexConditionEvaluator final : public StandardConditionEvaluator {
public:
    IndexConditionEvaluator();

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

class IsFirstItemConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsFirstItemConditionEvaluator();

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

class IsLastItemConditionEvaluator final : public UnaryConditionEvaluator {
public:
    IsLastItemConditionEvaluator();

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

// ---- content

// Bound content: its text equals an expected text ("text|identifier", or "&other|identifier"
// to expect the text bound to another identifier), or content is bound at all.
class ContentConditionEvaluator final : public ConditionEvaluator {
public:
    ContentConditionEvaluator();
    std::span<const ConditionComparator> supportedComparators() const override;
    std::string expression(std::string_view value, ConditionComparator comparator) const override;
    std::optional<ConditionEvaluationError> validationError(
        std::string_view value, ConditionComparator comparator) const override;

protected:
    bool decide(
        std::string_view value, ConditionComparator comparator, const ContentProvider& contentProvider) const override;
};

// ---- always and never: value and comparator are ignored when evaluating.

class AnyConditionEvaluator final : public UnaryConditionEvaluator {
public:
    AnyConditionEvaluator();
    foundation::Result<bool, ConditionEvaluationError> evaluate(
        std::string_view, ConditionComparator, const ContentProvider&) const override;

protected:
    bool decide(std::string_view, ConditionComparator, const ContentProvider&) const override { return true; }
};

class NeverConditionEvaluator final : public UnaryConditionEvaluator {
public:
    NeverConditionEvaluator();
    foundation::Result<bool, ConditionEvaluationError> evaluate(
        std::string_view, ConditionComparator, const ContentProvider&) const override;

protected:
    bool decide(std::string_view, ConditionComparator, const ContentProvider&) const override { return false; }
};

} // namespace vitrane::ui

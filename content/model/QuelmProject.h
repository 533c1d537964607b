#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/coding/RawValues.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

// The DS group a marketing project belongs to.
struct DSGroup {
    std::int64_t id = 0;
    std::string name;

    bool operator==(const DSGroup&) const = default;
    std::size_t hash() const;
    static const foundation::coding::RecordCoding<DSGroup>& coding();
};

// Where a project's content comes from.
enum class ProjectContentSource { quelm, kyCMS };
constexpr auto rawValues(ProjectContentSource)
{
    return foundation::rawValueTable<ProjectContentSource>(
        {{ProjectContentSource::quelm, "QUELM"}, {ProjectContentSource::kyCMS, "KYCMS"}});
}

// A marketing project of the product catalogue. Shared between its holders and observable: only
// `products` changes after it is made, and each change is published. Equal and hashed by id and DS
// group; ordered by name with ICU's collator for the current locale, numbers compared by value.
class QuelmProject : public platform::ObservableObject {
public:
    QuelmProject() = default;
    QuelmProject(DSGroup dsGroup, std::int64_t id, std::string name, std::string description,
        std::vector<std::string> products, std::optional<ProjectContentSource> source);

    // The one placeholder that stands for no project. Immutable: a holder that edits a project
    // gets its own (Component::Settings::editableQuelmProject), so no edit reaches other holders.
    static const std::shared_ptr<const QuelmProject>& empty();

    const DSGroup& dsGroup() const { return dsGroup_; }
    std::int64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }
    const std::optional<ProjectContentSource>& source() const { return source_; }
    const std::vector<std::string>& products() const { return products_.get(); }
    void setProducts(std::vector<std::string> products) { products_.set(std::move(products)); }
    platform::Published<std::vector<std::string>>::Publisher productsPublisher() const { return products_.publisher(); }

    // True without a source or with the Quelm source.
    bool isQuelmSourced() const { return !source_ || *source_ == ProjectContentSource::quelm; }

    bool operator==(const QuelmProject& other) const { return id_ == other.id_ && dsGroup_ == other.dsGroup_; }
    std::size_t hash() const;

    // "dsGroup", "name", "id", "description", "products" required; "source" lenient, written as
    // null when absent.
    static const foundation::coding::RecordCoding<QuelmProject>& coding();

private:
    DSGroup dsGroup_;
    std::int64_t id_ = 0;
    std::string name_;
    std::string description_;
    platform::Published<std::vector<std::string>> products_{this};
    std::optional<ProjectContentSource> source_;
};

bool operator<(const QuelmProject& a, const QuelmProject& b);

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::DSGroup> {
    std::size_t operator()(const vitrane::core::DSGroup& group) const { return group.hash(); }
};
template <> struct std::hash<vitrane::core::QuelmProject> {
    std::size_t operator()(const vitrane::core::QuelmProject& project) const { return project.hash(); }
};

#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/model/DeviceType.h"
#include "content/model/QuelmProject.h"
#include "foundation/coding/Codable.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

// What an editor changes about a component as a whole. Only the name publishes its changes.
// Equal when name, project (by id and DS group) and product are.
class ComponentSettings : public platform::ObservableObject {
public:
    using Date = std::chrono::system_clock::time_point;
    static constexpr const char* defaultName = "Untitled Component";

    ComponentSettings() = default;

    const std::string& name() const { return name_.get(); }
    void setName(std::string name) { name_.set(std::move(name)); }
    platform::Published<std::string>::Publisher namePublisher() const { return name_.publisher(); }

    std::optional<Date> created;
    std::optional<Date> modified;
    std::string currentUser = "unknown user";
    std::string quelmProduct;
    std::vector<DeviceType> productFamilies;

    // The placeholder QuelmProject::empty() until a project is set (the builder's editing sets one).
    std::shared_ptr<const QuelmProject> quelmProject() const;
    bool hasPlaceholderProject() const { return !quelmProject_; }
    // The project to change: the held one, or, while the placeholder is held, a copy of it that
    // this settings object holds from now on (the placeholder itself never changes).
    const std::shared_ptr<QuelmProject>& editableQuelmProject();

    bool operator==(const ComponentSettings& other) const;

    // "name" and "currentUser" required; dates optional (written as null when absent); project,
    // product and families lenient.
    static const foundation::coding::RecordCoding<ComponentSettings>& coding();

private:
    friend void setQuelmProject(ComponentSettings& settings, std::shared_ptr<QuelmProject> project);
    friend std::shared_ptr<ComponentSettings> copyOf(const ComponentSettings& settings);

    platform::Published<std::string> name_{this, defaultName};
    std::shared_ptr<QuelmProject> quelmProject_;
};

} // namespace vitrane::core

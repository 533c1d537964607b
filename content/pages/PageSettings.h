#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/model/DeviceType.h"
#include "content/model/QuelmProject.h"
#include "foundation/coding/Codable.h"
#include "platform/reactive/ObservableObject.h"
#include "viewengine/node/WindowData.h"

namespace vitrane::core {

// What an editor changes about a page as a whole. Name, user, project, product and families
// publish their changes; dates and the window do not. Equal when name, project (by id and DS
// group) and product are.
class PageSettings : public platform::ObservableObject {
public:
    using Date = std::chrono::system_clock::time_point;
    using Project = std::shared_ptr<const QuelmProject>;
    static constexpr const char* defaultName = "Untitled Page";

    PageSettings() = default;

    const std::string& name() const { return name_.get(); }
    void setName(std::string name) { name_.set(std::move(name)); }
    platform::Published<std::string>::Publisher namePublisher() const { return name_.publisher(); }

    std::int64_t currentUser() const { return currentUser_.get(); }
    void setCurrentUser(std::int64_t user) { currentUser_.set(user); }
    platform::Published<std::int64_t>::Publisher currentUserPublisher() const { return currentUser_.publisher(); }

    // The shared QuelmProject::empty() until a project is set; never null.
    const Project& quelmProject() const { return quelmProject_.get(); }
    void setQuelmProject(Project project);
    platform::Published<Project>::Publisher quelmProjectPublisher() const { return quelmProject_.publisher(); }

    const std::string& quelmProduct() const { return quelmProduct_.get(); }
    void setQuelmProduct(std::string product) { quelmProduct_.set(std::move(product)); }
    platform::Published<std::string>::Publisher quelmProductPublisher() const { return quelmProduct_.publisher(); }

    const std::vector<DeviceType>& productFamilies() const { return productFamilies_.get(); }
    void setProductFamilies(std::vector<DeviceType> families) { productFamilies_.set(std::move(families)); }
    platform::Published<std::vector<DeviceType>>::Publisher productFamiliesPublisher() const
    {
        return productFamilies_.publisher();
    }

    std::optional<Date> created;
    std::optional<Date> modified;
    ui::WindowData windowData;

    bool operator==(const PageSettings& other) const;
    // Every value, not only those equality compares.
    bool sameValues(const PageSettings& other) const;

    // "name" and "currentUser" required; dates optional (written as null when unset, a bad date
    // fails); project, product, families and window lenient.
    static const foundation::coding::RecordCoding<PageSettings>& coding();

private:
    platform::Published<std::string> name_{this, defaultName};
    platform::Published<std::int64_t> currentUser_{this, 0};
    platform::Published<Project> quelmProject_{this, QuelmProject::empty()};
    platform::Published<std::string> quelmProduct_{this};
    platform::Published<std::vector<DeviceType>> productFamilies_{this};
};

} // namespace vitrane::core

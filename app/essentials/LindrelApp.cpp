#include "app/essentials/LindrelApp.h"

#include <utility>

#include "foundation/coding/Coding.h"

namespace vitrane::app::essentials {

LindrelApp::LindrelApp(
    std::string bundleId, std::string displayName, std::map<std::string, std::string> localisedDisplayNames)
    : bundleId_(std::move(bundleId))
    , displayName_(std::move(displayName))
    , localisedDisplayNames_(std::move(localisedDisplayNames))
{
}

const std::string& LindrelApp::displayName(std::string_view language) const
{
    const auto found = localisedDisplayNames_.find(std::string(language));
    return found == localisedDisplayNames_.end() ? displayName_ : found->second;
}

const foundation::coding::RecordCoding<LindrelApp>& LindrelApp::coding()
{
    using namespace foundation::coding;
    using Names = std::map<std::string, std::string>;
    static const RecordCoding<LindrelApp> table(
        required("bundleId",
            accessor<LindrelApp>([](const LindrelApp& app) -> const std::string& { return app.bundleId_; },
                [](LindrelApp& app, std::string&& value) { app.bundleId_ = std::move(value); })),
        required("displayName",
            accessor<LindrelApp>([](const LindrelApp& app) -> const std::string& { return app.displayName_; },
                [](LindrelApp& app, std::string&& value) { app.displayName_ = std::move(value); })),
        required("localisedDisplayNames",
            accessor<LindrelApp>([](const LindrelApp& app) -> const Names& { return app.localisedDisplayNames_; },
                [](LindrelApp& app, Names&& value) { app.localisedDisplayNames_ = std::move(value); })));
    return table;
}

} // namespace vitrane::app::essentials

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/ColorInfo.h"

// What the tests of the text views share: a page that shows one node through the factory, and a
// provider whose texts a test can change.
namespace textviews {

// A colour given as hexadecimal digits.
inline vitrane::ui::ColorInfo hex(const std::string& value)
{
    vitrane::ui::ColorInfo colour;
    colour.colorSelection = vitrane::ui::ColorSelection::hex;
    colour.hexValue = value;
    return colour;
}

// Serves the texts of its map (which a test may change), else the fixed content.
class ChangingProvider : public testsupport::FixedContentProvider {
public:
    using FixedContentProvider::FixedContentProvider;

    std::string text(std::string_view bindingIdentifier, const vitrane::ui::ViewData& viewData,
        const vitrane::ui::StateProperties& stateProperties) const override
    {
        if (const auto found = texts.find(bindingIdentifier); found != texts.end())
            return found->second;
        return FixedContentProvider::text(bindingIdentifier, viewData, stateProperties);
    }

    std::map<std::string, std::string, std::less<>> texts;
};

// One node on a page: through the factory, under the page's store, in a window of `size`;
// `around` may put the node's view into a view of the test's own.
struct Page {
    using Around = std::function<platform::ui::View(const platform::ui::View&)>;

    explicit Page(std::shared_ptr<vitrane::ui::ViewData> root,
        std::shared_ptr<vitrane::ui::ContentProvider> contentProvider = std::make_shared<ChangingProvider>(),
        platform::ui::Size size = {400, 200},
        platform::ui::EnvironmentValues environment = platform::ui::EnvironmentValues(), const Around& around = {})
        : node(std::move(root))
        , provider(std::move(contentProvider))
        , settings(vitrane::ui::CompositeSettings::make())
        , host(around ? around(vitrane::ui::viewFactory(node, provider)) : vitrane::ui::viewFactory(node, provider),
              size, environment.with<vitrane::ui::CompositeSettingsKey>(settings))
    {
        settle();
    }

    void settle() { testsupport::ui::pumpUntilIdle(host); }
    std::string accessibility() const { return host.accessibilityTree().description(); }
    std::optional<platform::ui::Rect> frame(const std::string& id) const { return host.frame(id); }

    std::shared_ptr<vitrane::ui::ViewData> node;
    std::shared_ptr<vitrane::ui::ContentProvider> provider;
    std::shared_ptr<vitrane::ui::CompositeSettings> settings;
    platform::ui::ViewHost host;
};

} // namespace textviews

#include "examples/web/ExampleWebSession.h"

#include <string>

#include "content/providers/PackageContentProvider.h"
#include "examples/sample/PageDisplay.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/WebViewInfo.h"
#include "webbridge/session/SKConfiguration.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/BridgeWebSession.h"

namespace vitrane::examples {

ExampleWebSession::ExampleWebSession(const std::filesystem::path& packageFolder)
{
    auto& session = webbridge::Session::shared();
    std::error_code error;
    const auto folder = std::filesystem::absolute(packageFolder, error).lexically_normal();
    std::string base = "file://" + (error ? packageFolder : folder).generic_string();
    // The web views' folders are this and "/<websites>/<site>".
    while (base.size() > 8 && base.back() == '/')
        base.pop_back();
    const std::string name(webbridge::Constants::signKitName);
    session.startAndConfigureSession(webbridge::SKConfiguration{
        .baseResourcePath = std::move(base),
        .preferredIndexFileDirectory = std::nullopt,
        .scriptName = name,
        .scheme = name,
    });
    webSession_ = std::make_shared<webbridge::BridgeWebSession>(session);
    ui::WebSession::setShared(webSession_);
}

void ExampleWebSession::preload(const PageDisplay& display) const
{
    if (!display.root || !display.provider)
        return;
    auto& session = webbridge::Session::shared();
    display.root->visitDescendants([&](ui::ViewData& node) {
        if (node.viewType() != ui::ViewType::localWebView || !node.webViewInfo().preLoadsWebContent)
            return;
        session.createWKWebView(node.identifier(), display.provider->webContentPath(node), node.webViewInfo().routePath,
            false, node.showsIndicators());
    });
}

ExampleWebSession::~ExampleWebSession()
{
    if (ui::WebSession::shared() == webSession_)
        ui::WebSession::setShared(nullptr);
    webbridge::Session::shared().stopSession();
}

} // namespace vitrane::examples

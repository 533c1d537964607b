#include "content/productcomponents/VastelQRCodeGenerator.h"

#include <utility>

#include "platform/web/WebHost.h"

namespace vitrane::core {

JavascriptMessageHandler::JavascriptMessageHandler(ReceivedMessage recievedMessage)
    : recievedMessage_(std::move(recievedMessage))
{
}

void JavascriptMessageHandler::didReceiveScriptMessage(const std::any& body) const
{
    if (recievedMessage_)
        recievedMessage_(body);
}

VastelQRCodeGenerator::VastelQRCodeGenerator() = default;
VastelQRCodeGenerator::~VastelQRCodeGenerator() = default;

const std::shared_ptr<platform::web::WebHost>& VastelQRCodeGenerator::wkWebView()
{
    // Tried once: without a display there is no page to draw in.
    if (!madeWebView_) {
        madeWebView_ = true;
        wkWebView_ = platform::web::WebHost::create();
    }
    return wkWebView_;
}

const std::shared_ptr<JavascriptMessageHandler>& VastelQRCodeGenerator::javascriptMessageHandler()
{
    // How the page's messages are answered is not decided yet: they are taken and dropped.
    if (!javascriptMessageHandler_)
        javascriptMessageHandler_ = std::make_shared<JavascriptMessageHandler>([](const std::any&) {});
    return javascriptMessageHandler_;
}

} // namespace vitrane::core

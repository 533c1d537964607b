#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/reactive/ObservableObject.h"

namespace platform::web {
class WebHost;
}

namespace vitrane::core {

// How a QR code is drawn. Equal when both sizes are absent or both equal, and the four colours
// are equal.
struct QRCodeOptions {
    // Edge length of the code.
    std::optional<double> size;
    std::string borderColorHex;
    std::string logoColorHex;
    std::string dotColorHex;
    std::string backgroundColorHex;

    bool operator==(const QRCodeOptions&) const = default;
};

// A code already drawn: its options and the bytes of its picture.
class CachedQRCode {
public:
    CachedQRCode(QRCodeOptions options, std::vector<std::uint8_t> imageData)
        : options(std::move(options))
        , imageData(std::move(imageData))
    {
    }

    QRCodeOptions options;
    std::vector<std::uint8_t> imageData;
};

// A code waiting to be drawn; the completion gets the picture's bytes, or nothing.
struct QRGenerationTask {
    std::string string;
    QRCodeOptions options;
    std::function<void(std::optional<std::vector<std::uint8_t>>)> completion;
};

// What the drawing page's script messages reach: every message body is handed to the function
// the handler was made with.
class JavascriptMessageHandler {
public:
    using ReceivedMessage = std::function<void(const std::any& body)>;

    explicit JavascriptMessageHandler(ReceivedMessage recievedMessage);

    // One script message of the page.
    void didReceiveScriptMessage(const std::any& body) const;

    const ReceivedMessage& recievedMessage() const { return recievedMessage_; }

private:
    ReceivedMessage recievedMessage_;
};

// A generator that draws QR codes in a web page and keeps what it drew. Only its parts exist:
// the page (made on first use; none without a display), the message handler (made on first use),
// the codes waiting, whether the page's document is ready, and the codes drawn by text. Main
// thread.
class VastelQRCodeGenerator {
public:
    VastelQRCodeGenerator();
    ~VastelQRCodeGenerator();

    const std::shared_ptr<platform::web::WebHost>& wkWebView();
    const std::shared_ptr<JavascriptMessageHandler>& javascriptMessageHandler();

    std::vector<QRGenerationTask> pendingTasks;
    bool isDomReady = false;
    std::map<std::string, std::shared_ptr<CachedQRCode>> cache;

private:
    std::shared_ptr<platform::web::WebHost> wkWebView_;
    bool madeWebView_ = false;
    std::shared_ptr<JavascriptMessageHandler> javascriptMessageHandler_;
};

// One drawn code for a view: the picture (announced), its options and text, the generator and
// the address it was drawn for.
class QRModel final : public platform::ObservableObject {
public:
    explicit QRModel(std::shared_ptr<VastelQRCodeGenerator> qrGenerator = std::make_shared<VastelQRCodeGenerator>())
        : qrGenerator(std::move(qrGenerator))
    {
    }

    // The picture's bytes.
    platform::Published<std::optional<std::vector<std::uint8_t>>> productQR{this, std::nullopt};
    std::optional<QRCodeOptions> qrCodeOptions;
    std::string qrString;
    std::shared_ptr<VastelQRCodeGenerator> qrGenerator;
    std::optional<std::string> generatedForUrl;
};

} // namespace vitrane::core

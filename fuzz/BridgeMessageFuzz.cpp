// The builder mailbox's records from any bytes (the first byte picks):
//   '0' the rest as a message file: what reads writes the same keys, reads back equal, and its
//       text form is well made;
//   '1' the rest as a present-activity payload: round trip;
//   '2' a message made from a type byte and the rest as content bytes and as text: its file reads
//       back equal, and text content is one JSON string holding the text;
//   '3' the rest as a runtime preview settings payload: what reads is written with every key,
//       reads back equal, and travels in a message whose content reads back the same settings;
//   '4' the rest as a selected-page side file: a page that reads is written and reads back equal;
//   '5' a message made from a type byte (its high bit: builder preview) and the rest as content,
//       handed to the application's message handler: it never fails outward, and a package
//       preview that reads becomes the last one asked for.
#include <boost/json.hpp>
#include <glib.h>

#include "app/document/SelectedPageFile.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/preview/BridgeMessageHandler.h"
#include "content/builder/BridgeMessageFile.h"
#include "content/files/JSONCoding.h"
#include "content/mailbox/BridgeMessage.h"
#include "content/package/OnDevicePreviewSettings.h"
#include "content/package/RuntimePreviewSettings.h"
#include "fuzz/FuzzSupport.h"
#include "platform/support/UTF8.h"

namespace {

using vitrane::core::BridgeMessage;
using vitrane::core::BridgeMessageType;
using vitrane::core::messageFromFileContents;

void checkWritten(const BridgeMessage& message)
{
    const auto file = messageFileContents(message);
    const auto read = messageFromFileContents(file);
    fuzz::check(read.has_value(), "a written message file reads");
    fuzz::check(*read == message, "a message file reads back equal");
    fuzz::check(messageFileContents(*read) == file, "writing again gives the same file");
    const auto keys = boost::json::parse(file).as_object().size();
    fuzz::check(keys == (message.replyingToMessageIdentifier ? 4u : 3u), "three keys, four with a reply-to");

    const auto text = message.description();
    auto expected = "BridgeMessage(." + std::string(foundation::rawValue(message.messageType)) + ", "
        + std::to_string(message.messageContent.size())
        + " bytes, identifier: " + message.messageIdentifier.uuidString();
    if (message.replyingToMessageIdentifier)
        expected += ", replyingTo: " + message.replyingToMessageIdentifier->uuidString();
    fuzz::check(text == expected, "the text form names type, size and identities");
}

// One lifecycle for the whole process, as in the application.
vitrane::app::Lifecycle& handlingLifecycle()
{
    static auto* lifecycle = new std::shared_ptr<vitrane::app::Lifecycle>(vitrane::app::Lifecycle::make({}));
    return **lifecycle;
}

void checkHandled(BridgeMessageType type, bool preview, std::string_view content)
{
    auto& lifecycle = handlingLifecycle();
    if (preview)
        lifecycle.mode().builderPreviewEntered();
    else
        lifecycle.mode().builderPreviewLeft();
    lifecycle.forgetDirectPreview();
    vitrane::app::BridgeMessageHandler::shared().handleBridgeMessage(lifecycle, BridgeMessage(type, std::string(content)));
    // Its main-queue steps run here, on the thread of the main context.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (type == BridgeMessageType::previewPackage) {
        const auto settings = vitrane::core::decodeJSON<vitrane::core::OnDevicePreviewSettings>(content);
        fuzz::check(settings.isSuccess() == lifecycle.lastDirectPreview().has_value(),
            "a package preview that reads is the last one asked for");
        if (settings.isSuccess())
            fuzz::check(*lifecycle.lastDirectPreview() == settings.value(), "the last preview is the one read");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto selector = input.byte();
    const auto rest = input.rest();
    switch (selector) {
    case '0':
        if (const auto message = messageFromFileContents(rest))
            checkWritten(*message);
        break;
    case '1':
        fuzz::checkRoundTrip<vitrane::core::PresentActivityBridgeMessage>(rest);
        break;
    case '2': {
        const auto cases = foundation::allCases<BridgeMessageType>();
        fuzz::Input parts(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
        const auto pick = parts.byte();
        const auto type = cases[pick % cases.size()];
        const auto content = parts.rest();
        const auto replyingTo = pick & 0x80 ? std::optional(foundation::UUID::random()) : std::nullopt;
        checkWritten(BridgeMessage(type, std::string(content), replyingTo));
        const auto textual = messageWithText(type, content, replyingTo);
        checkWritten(textual);
        const auto decoded = vitrane::core::decodeJSON<std::string>(textual.messageContent);
        fuzz::check(decoded.isSuccess(), "text content is a JSON string");
        if (platform::isValidUTF8(content))
            fuzz::check(decoded.value() == content, "text content holds the text");
        break;
    }
    case '3': {
        const auto settings = fuzz::checkRoundTrip<vitrane::core::RuntimePreviewSettings>(rest);
        if (!settings)
            break;
        const auto written = vitrane::core::encodeJSON(*settings);
        fuzz::check(written.isSuccess(), "settings that read are written");
        fuzz::check(boost::json::parse(written.value()).as_object().size() == 9u, "all nine keys are written");
        const BridgeMessage message(BridgeMessageType::updateRuntimePreviewSettings, written.value());
        checkWritten(message);
        const auto carried = vitrane::core::decodeJSON<vitrane::core::RuntimePreviewSettings>(
            messageFromFileContents(messageFileContents(message))->messageContent);
        fuzz::check(carried.isSuccess() && carried.value() == *settings, "the carried settings read back equal");
        break;
    }
    case '4':
        if (const auto page = vitrane::app::SelectedPageFile::decode(rest)) {
            const auto written = vitrane::app::SelectedPageFile::encode(*page);
            fuzz::check(vitrane::app::SelectedPageFile::decode(written) == page, "a selected page reads back equal");
        }
        break;
    case '5': {
        const auto cases = foundation::allCases<BridgeMessageType>();
        fuzz::Input parts(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
        const auto pick = parts.byte();
        checkHandled(cases[pick % cases.size()], (pick & 0x80) != 0, parts.rest());
        break;
    }
    default:
        break;
    }
    return 0;
}

#include "storefinder/autostore/AsyncImage.h"

#include <mutex>

#include "foundation/network/Session.h"
#include "foundation/network/URL.h"
#include "foundation/network/URLRequest.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"

namespace vendrel::autostore {

using platform::ui::View;

namespace {

struct Fetcher {
    std::mutex mutex;
    AsyncImageSettings settings;
    std::shared_ptr<foundation::network::Session> session;
};

Fetcher& fetcher()
{
    static Fetcher shared;
    return shared;
}

std::shared_ptr<foundation::network::Session> session()
{
    auto& shared = fetcher();
    std::lock_guard lock(shared.mutex);
    if (!shared.session) {
        foundation::network::SessionConfiguration configuration;
        configuration.maximumBodySize = shared.settings.maximumBytes;
        configuration.trustedRootCertificatesPEM = shared.settings.trustedRootCertificatesPEM;
        shared.session = foundation::network::Session::make(configuration);
    }
    return shared.session;
}

using Phase = std::shared_ptr<const AsyncImagePhase>;

void publish(
    const platform::ui::State<Phase>& phase, AsyncImagePhase next, std::optional<platform::ui::Animation> animation)
{
    auto value = std::make_shared<const AsyncImagePhase>(std::move(next));
    if (animation) {
        platform::ui::withAnimation(animation, [&] { phase.set(value); });
    } else {
        phase.set(value);
    }
}

void load(const std::optional<std::string>& address, platform::ui::State<Phase> phase,
    std::optional<platform::ui::Animation> animation)
{
    auto url = address ? foundation::network::URL::fromString(*address) : std::nullopt;
    auto client = url ? session() : nullptr;
    if (!client) {
        publish(phase, {AsyncImagePhase::Kind::failure, nullptr}, animation);
        return;
    }
    auto task = client->dataTask(foundation::network::URLRequest(*url),
        [phase, animation](std::optional<std::vector<std::uint8_t>> body,
            std::optional<foundation::network::HTTPURLResponse> response, std::optional<foundation::AnyError> error) {
            AsyncImagePhase next{AsyncImagePhase::Kind::failure, nullptr};
            const bool ok = !error && body && response && response->statusCode() >= 200 && response->statusCode() < 300;
            if (ok) {
                next = {AsyncImagePhase::Kind::success,
                    std::make_shared<const std::vector<std::uint8_t>>(std::move(*body))};
            }
            platform::DispatchQueue::main().async(
                [phase, next = std::move(next), animation]() mutable { publish(phase, std::move(next), animation); });
        });
    task->resume();
}

struct AsyncImageView : platform::ui::Component {
    std::optional<std::string> address;
    std::function<View(const AsyncImagePhase&)> content;
    std::optional<platform::ui::Animation> animation;

    AsyncImageView(std::optional<std::string> address, std::function<View(const AsyncImagePhase&)> content,
        std::optional<platform::ui::Animation> animation)
        : address(std::move(address))
        , content(std::move(content))
        , animation(animation)
    {
    }

    std::string arguments() const override { return address.value_or(""); }

    View body(platform::ui::BodyContext& context) const override
    {
        auto phase = context.state<Phase>(std::make_shared<const AsyncImagePhase>());
        auto started = context.state<bool>(false);
        return content(**phase).onAppear([phase, started, address = address, animation = animation] {
            if (*started) {
                return;
            }
            started.set(true);
            load(address, phase, animation);
        });
    }
};

} // namespace

View AsyncImagePhase::image(bool resizable) const
{
    if (kind != Kind::success || !bytes) {
        return platform::ui::EmptyView();
    }
    auto picture = platform::ui::Image::data(*bytes, "store photograph");
    return resizable ? View(picture.resizable()) : View(picture);
}

void setAsyncImageSettings(AsyncImageSettings settings)
{
    auto& shared = fetcher();
    std::lock_guard lock(shared.mutex);
    shared.settings = std::move(settings);
    shared.session.reset(); // the next fetch makes a session with the new settings
}

AsyncImageSettings asyncImageSettings()
{
    auto& shared = fetcher();
    std::lock_guard lock(shared.mutex);
    return shared.settings;
}

View AsyncImage(std::optional<std::string> address, std::function<View(const AsyncImagePhase&)> content,
    std::optional<platform::ui::Animation> animation)
{
    return platform::ui::makeView<AsyncImageView>(std::move(address), std::move(content), animation);
}

} // namespace vendrel::autostore

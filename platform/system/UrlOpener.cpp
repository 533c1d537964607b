#include "platform/system/UrlOpener.h"

#include <gio/gio.h>

#include "platform/support/GLibPointers.h"

namespace platform {

namespace {

class GioUrlOpener final : public UrlOpener {
public:
    bool canOpen(const std::string& url) const override
    {
        if (!isValidUrl(url))
            return false;
        const char* scheme = g_uri_peek_scheme(url.c_str());
        if (!scheme)
            return false;
        return GObjectPtr<GAppInfo>(g_app_info_get_default_for_uri_scheme(scheme)) != nullptr;
    }

    bool open(const std::string& url) const override
    {
        if (!isValidUrl(url))
            return false;
        // Asynchronous, so that finding the handler and starting it never holds up the main loop;
        // what the handler does with the address is its own business.
        g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, nullptr, nullptr);
        return true;
    }
};

class WebUrlOpener final : public UrlOpener {
public:
    bool canOpen(const std::string& url) const override { return isWebAddress(url) && desktop_.canOpen(url); }
    bool open(const std::string& url) const override { return isWebAddress(url) && desktop_.open(url); }

private:
    GioUrlOpener desktop_;
};

} // namespace

std::shared_ptr<const UrlOpener> UrlOpener::system()
{
    static const auto opener = std::make_shared<const GioUrlOpener>();
    return opener;
}

std::shared_ptr<const UrlOpener> UrlOpener::web()
{
    static const auto opener = std::make_shared<const WebUrlOpener>();
    return opener;
}

bool isWebAddress(const std::string& text)
{
    if (!isValidUrl(text))
        return false;
    GCharPtr scheme(g_uri_parse_scheme(text.c_str()));
    if (!scheme)
        return false;
    return g_ascii_strcasecmp(scheme.get(), "http") == 0 || g_ascii_strcasecmp(scheme.get(), "https") == 0;
}

bool isValidUrl(const std::string& text)
{
    // GLib would read a text with a NUL as its first part only.
    if (text.empty() || text.find('\0') != std::string::npos)
        return false;
    return g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr);
}

} // namespace platform

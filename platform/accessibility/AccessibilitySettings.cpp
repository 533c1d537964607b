#include "platform/accessibility/AccessibilitySettings.h"

#include <gio/gio.h>

#include <mutex>

#include "platform/support/GLibPointers.h"

namespace platform {

namespace {

constexpr const char* applicationsSchema = "org.gnome.desktop.a11y.applications";
constexpr const char* screenReaderKey = "screen-reader-enabled";
constexpr const char* interfaceSchema = "org.gnome.desktop.interface";
constexpr const char* animationsKey = "enable-animations";
constexpr const char* accessibleInterfaceSchema = "org.gnome.desktop.a11y.interface";
constexpr const char* highContrastKey = "high-contrast";

// The settings of a schema when it is installed with the key; g_settings_new() would end the
// program on a missing schema, and reading a missing key would too.
GObjectPtr<GSettings> settingsWithKey(const char* schemaName, const char* key)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaName, TRUE);
    if (!schema)
        return nullptr;
    const bool hasKey = g_settings_schema_has_key(schema, key);
    g_settings_schema_unref(schema);
    if (!hasKey)
        return nullptr;
    return GObjectPtr<GSettings>(g_settings_new(schemaName));
}

bool readFlag(GSettings* settings, const char* key, bool fallback)
{
    return settings ? g_settings_get_boolean(settings, key) : fallback;
}

} // namespace

struct AccessibilitySettings::Impl {
    GObjectPtr<GSettings> applications = settingsWithKey(applicationsSchema, screenReaderKey);
    GObjectPtr<GSettings> interface = settingsWithKey(interfaceSchema, animationsKey);
    GObjectPtr<GSettings> accessibleInterface = settingsWithKey(accessibleInterfaceSchema, highContrastKey);

    bool screenReader() const { return readFlag(applications.get(), screenReaderKey, false); }
    bool reduceMotion() const { return !readFlag(interface.get(), animationsKey, true); }
    bool highContrast() const { return readFlag(accessibleInterface.get(), highContrastKey, false); }

    CurrentValueSubject<bool> screenReaderSubject{screenReader()};
    CurrentValueSubject<bool> reduceMotionSubject{reduceMotion()};
    bool highContrastSeen = highContrast();
    PassthroughSubject<Void> displayOptionsSubject;

    // The store may announce a key that was written with the value it had: only real changes count.
    static void changed(GSettings*, const char* key, gpointer data)
    {
        auto& self = *static_cast<Impl*>(data);
        const std::string_view name = key ? key : "";
        if (name == screenReaderKey) {
            if (const bool now = self.screenReader(); now != self.screenReaderSubject.value())
                self.screenReaderSubject.send(now);
        } else if (name == animationsKey) {
            if (const bool now = self.reduceMotion(); now != self.reduceMotionSubject.value()) {
                self.reduceMotionSubject.send(now);
                self.displayOptionsSubject.send(Void{});
            }
        } else if (name == highContrastKey) {
            if (const bool now = self.highContrast(); now != self.highContrastSeen) {
                self.highContrastSeen = now;
                self.displayOptionsSubject.send(Void{});
            }
        }
    }

    void connect(GSettings* settings, const char* key)
    {
        if (!settings)
            return;
        const std::string signal = std::string("changed::") + key;
        g_signal_connect(settings, signal.c_str(), G_CALLBACK(&Impl::changed), this);
        // GSettings announces changes of a key only after it was read once.
        g_settings_get_boolean(settings, key);
    }

    Impl()
    {
        connect(applications.get(), screenReaderKey);
        connect(interface.get(), animationsKey);
        connect(accessibleInterface.get(), highContrastKey);
    }

    ~Impl()
    {
        for (GSettings* settings : {applications.get(), interface.get(), accessibleInterface.get()}) {
            if (settings)
                g_signal_handlers_disconnect_by_data(settings, this);
        }
    }
};

std::shared_ptr<AccessibilitySettings> AccessibilitySettings::shared()
{
    static std::once_flag once;
    static std::shared_ptr<AccessibilitySettings> settings;
    std::call_once(once, [] { settings = std::make_shared<AccessibilitySettings>(); });
    return settings;
}

AccessibilitySettings::AccessibilitySettings()
    : impl_(std::make_unique<Impl>())
{
}

AccessibilitySettings::~AccessibilitySettings() = default;

bool AccessibilitySettings::readScreenReaderEnabled()
{
    return readFlag(settingsWithKey(applicationsSchema, screenReaderKey).get(), screenReaderKey, false);
}

bool AccessibilitySettings::setScreenReaderEnabled(bool enabled)
{
    auto settings = settingsWithKey(applicationsSchema, screenReaderKey);
    if (!settings || !g_settings_set_boolean(settings.get(), screenReaderKey, enabled))
        return false;
    // Written through to the store before the caller goes on (the desktop's store writes later).
    g_settings_sync();
    return true;
}

bool AccessibilitySettings::isScreenReaderEnabled() const
{
    return impl_->screenReader();
}

bool AccessibilitySettings::isReduceMotionEnabled() const
{
    return impl_->reduceMotion();
}

AnyPublisher<bool, Never> AccessibilitySettings::screenReaderEnabled() const
{
    return impl_->screenReaderSubject.eraseToAnyPublisher();
}

AnyPublisher<bool, Never> AccessibilitySettings::reduceMotionEnabled() const
{
    return impl_->reduceMotionSubject.eraseToAnyPublisher();
}

AnyPublisher<Void, Never> AccessibilitySettings::displayOptionsChanged() const
{
    return impl_->displayOptionsSubject.eraseToAnyPublisher();
}

} // namespace platform

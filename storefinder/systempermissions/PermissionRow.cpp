#include "storefinder/systempermissions/PermissionRow.h"

#include <cstdio>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/runtime/BodyContext.h"
#include "storefinder/core/LocalizedStrings.h"
#include "storefinder/core/StandardOutput.h"
#include "storefinder/systempermissions/ModuleBundle.h"

namespace vendrel::systempermissions {

using namespace platform::ui;

namespace {

constexpr std::string_view kPermissionNames[]
    = {"bluetooth", "camera", "contacts", "calendar", "faceUnlock", "location", "localNetwork", "microphone", "motion",
        "music", "notification", "photoLibrary", "reminders", "vocara", "speech", "unknown"};

// The platform's default description of an object: its type and address.
std::string describe(const PermissionManager& manager)
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&manager));
    std::string text = "<";
    text += typeid(manager).name();
    text += ": ";
    text += address;
    text += '>';
    return text;
}

std::string errorText(const PlatformError& error)
{
    return error.message.empty() ? error.domain + " error " + std::to_string(error.code) : error.message;
}

} // namespace

PermissionState permissionState(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::authorized:
        return PermissionState::authorized;
    case AuthorizationStatus::denied:
        return PermissionState::denied;
    case AuthorizationStatus::notDetermined:
        break;
    }
    return PermissionState::notDetermined;
}

std::string_view caseName(PermissionState state)
{
    switch (state) {
    case PermissionState::authorized:
        return "authorized";
    case PermissionState::denied:
        return "denied";
    case PermissionState::notDetermined:
        break;
    }
    return "notDetermined";
}

std::string_view caseName(Permission permission)
{
    return kPermissionNames[static_cast<std::size_t>(permission)];
}

AuthorizeControl::AuthorizeControl(std::function<void()> onSelect, Binding<PermissionState> permissionState)
    : onSelect_(std::move(onSelect))
    , permissionState_(std::move(permissionState))
{
}

View AuthorizeControl::body(BodyContext&) const
{
    switch (permissionState_.get()) {
    case PermissionState::notDetermined:
        return buttonStyle(Button(Text(localizedString("Authorize")).padding(EdgeSet::horizontal(), 8), onSelect_),
            ButtonStyle::bordered())
            .clipShape(Shape::capsule());
    case PermissionState::authorized:
        return Text(localizedString("Authorized")).bold().foregroundColor(Color::green());
    case PermissionState::denied:
        break;
    }
    return Text(localizedString("Denied")).bold().foregroundColor(Color::red());
}

PermissionRow::PermissionRow(ManagerBinding manager)
    : manager_(std::move(manager))
{
}

void PermissionRow::authorize(const ManagerBinding& manager, Binding<PermissionState> state)
{
    auto asked = manager.get();
    if (!asked) {
        return;
    }
    asked->requestAuthorization([manager, state](bool authorized, std::optional<PlatformError> error) {
        auto current = manager.get();
        if (error) {
            printLine(std::string("❌ Error from permissionRequest(). return type 'authorized' equals ")
                + (authorized ? "true" : "false") + ". Error description: " + errorText(*error));
        }
        if (current) {
            printLine("ℹ️ attempting to authorize " + std::string(caseName(current->permission())) + " "
                + describe(*current));
        }
        auto settle = [current, state, authorized] {
            state.set(authorized ? PermissionState::authorized : PermissionState::denied);
            if (current) {
                printLine("ℹ️ " + std::string(caseName(current->permission())) + " permission was "
                    + (authorized ? "granted" : "denied") + ". permissionState now equals \""
                    + std::string(caseName(state.get())) + "\".");
            }
        };
        if (platform::DispatchQueue::isMainThread()) {
            settle();
        } else {
            platform::DispatchQueue::main().async(settle);
        }
    });
}

View PermissionRow::body(BodyContext& context) const
{
    installPermissionSymbols();
    auto manager = manager_.get();
    auto key = propertyKey(manager->permission());
    auto state = context.state<PermissionState>(permissionState(manager->status()));
    auto showingAlert = context.state<bool>(false);
    const std::string name = title(key);
    const std::string id(caseName(manager->permission()));
    const bool authorized = state.get() == PermissionState::authorized;

    View icon = Image::symbol(image(key).name)
                    .resizable()
                    .aspectRatio(std::nullopt, ContentMode::fit)
                    .frame(30, 30)
                    .foregroundColor(Color::accentColor())
                    .padding(EdgeSet::of(Edge::trailing), 10);
    View lines = VStack(HorizontalAlignment::leading, 2,
        {Text(localizedString(name)).bold().foregroundColor(authorized ? Color::secondary() : Color::primary()),
            Text(localizedString("Allow access to " + name))
                .font(Font::system(12))
                .foregroundColor(Color::secondary())});
    View description = HStack(VerticalAlignment::center, std::nullopt, {icon, lines}).opacity(authorized ? 0.75 : 1.0);

    View trailing;
    if (manager->condition() == Condition::inaccessible) {
        auto message = name
            + " will be inaccessible until its Key and Usage Description is provided to your apps "
              "info.manifest.\n\nConsider adding \""
            + usageDescriptionLabel(key) + "\" to your info.manifest with a usage description (e.g. \"Allow access to "
            + name + "\")";
        View info = buttonStyle(Button(Image::symbol("info.circle").foregroundColor(Color::accentColor()),
                                    [showingAlert] { showingAlert.set(true); }),
            ButtonStyle::plain())
                        .id(id + ".info")
                        .alert(Text(localizedString(name + " is currently inaccessible")), showingAlert.binding(),
                            {AlertButton{Text(localizedString("OK")), ButtonRole::cancel, [] {}}},
                            Text(localizedString(message)));
        trailing = HStack(VerticalAlignment::center, 4,
            {Text(localizedString("Inaccessible")).foregroundColor(Color::secondary()).bold(), info});
    } else {
        trailing = makeView<AuthorizeControl>(
            [manager = manager_, binding = state.binding()] { authorize(manager, binding); }, state.binding())
                       .id(id + ".authorize");
    }
    return HStack(VerticalAlignment::center, std::nullopt, {description, Spacer(0), trailing}).disabled(authorized);
}

} // namespace vendrel::systempermissions

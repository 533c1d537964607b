#include "storefinder/systempermissions/PermissionsView.h"

#include <limits>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/List.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "storefinder/core/LocalizedStrings.h"
#include "storefinder/systempermissions/ModuleBundle.h"
#include "storefinder/systempermissions/PermissionManager.h"
#include "storefinder/systempermissions/PermissionRow.h"

namespace vendrel::systempermissions {

using namespace platform::ui;

namespace {

constexpr double kUnlimited = std::numeric_limits<double>::infinity();

Shape continuousRoundedRectangle()
{
    return Shape::roundedRectangle(Size{10, 10}, RoundedCornerStyle::continuous);
}

} // namespace

PermissionsView::PermissionsView(PermissionsConfiguration configuration, PermissionsCompletion completion)
    : configuration_(std::move(configuration))
    , completion_(std::move(completion))
{
}

View PermissionsView::body(BodyContext& context) const
{
    auto holder = context.state<std::shared_ptr<SystemPermissions>>(nullptr);
    if (!holder.get()) {
        holder.set(std::make_shared<SystemPermissions>(configuration_));
    }
    auto checker = holder.get();
    context.dependOn(observing(*checker));

    std::vector<ListRow> rows;
    if (checker->requiresInaccessiblePermission) {
        rows.push_back({ViewId("flag"), makeView<InaccessiblePermissionFlag>(checker), std::nullopt});
    }
    rows.push_back({ViewId("required"),
        makeView<PermissionSection>("Required", bind(checker->requiredPermissions), checker, configuration_),
        std::nullopt});
    if (checker->showImplicitPermissions() && !checker->optionalPermissions->empty()) {
        rows.push_back({ViewId("optional"),
            makeView<PermissionSection>("Optional", bind(checker->optionalPermissions), checker, configuration_),
            std::nullopt});
    }
    View list = List(std::move(rows)).background(View(Color::material(Material::thin)).ignoresSafeArea());
    View continueBar = VStack(HorizontalAlignment::center, std::nullopt,
        {makeView<ContinueButton>(
            checker, [completion = completion_](const std::variant<PermissionResult, PermissionError>& result) {
                if (completion) {
                    completion(result);
                }
            })}).background(View(Color::material(Material::ultraThin)).ignoresSafeArea());
    return VStack(HorizontalAlignment::center, std::nullopt, {list})
        .overlay(continueBar, Alignment::bottom())
        .frame(FrameBounds{400, 600, kUnlimited, 300, 500, kUnlimited});
}

PermissionSection::PermissionSection(std::string header, Binding<ManagerList> permissions,
    std::shared_ptr<SystemPermissions> systemPermissions, const PermissionsConfiguration& configuration)
    : systemPermissions_(std::move(systemPermissions))
    , header_(std::move(header))
    , permissions_(std::move(permissions))
{
    const auto managers = permissions_.get();
    permissionsCount_ = managers.size();
    if (!managers.empty()) {
        lastPermission_ = managers.back()->permission();
    }
    // Every section made writes the configuration into the required managers
    // (the checker's copy of it, which lives as long as the screen).
    (void)configuration;
    const auto& shared = systemPermissions_->sharedConfiguration();
    for (const auto& manager : systemPermissions_->requiredPermissions.get()) {
        manager->setConfiguration(shared);
    }
}

View PermissionSection::body(BodyContext&) const
{
    std::vector<std::pair<ViewId, View>> items;
    const auto managers = permissions_.get();
    for (std::size_t i = 0; i < managers.size(); ++i) {
        const auto permission = managers[i]->permission();
        const std::string id(caseName(permission));
        ManagerBinding element([list = permissions_, i] { return list.get().at(i); },
            [list = permissions_, i](std::shared_ptr<PermissionManager> value) {
                auto all = list.get();
                all.at(i) = std::move(value);
                list.set(std::move(all));
            });
        std::vector<View> parts;
        parts.reserve(2);
        parts.push_back(makeView<PermissionRow>(element).padding(EdgeSet::vertical(), 4));
        if (permission != lastPermission_) {
            parts.push_back(Divider().padding(EdgeSet::horizontal()).id(id + ".divider"));
        }
        items.emplace_back(ViewId(id), VStack(HorizontalAlignment::center, 0, std::move(parts)));
    }
    StrokeStyle outline;
    outline.lineWidth = 1;
    return ForEach(std::move(items))
        .overlay(ShapeView(continuousRoundedRectangle()).stroke(Color::secondary().opacity(0.2), outline));
}

InaccessiblePermissionFlag::InaccessiblePermissionFlag(std::shared_ptr<SystemPermissions> systemPermissions)
    : systemPermissions_(std::move(systemPermissions))
{
}

View InaccessiblePermissionFlag::body(BodyContext&) const
{
    const auto& warning = warningColor();
    const std::string name = systemPermissions_->appName.value_or("This app");
    return VStack(HorizontalAlignment::center, std::nullopt,
        {Text(localizedString("Inaccessible permission required"))
                .font(Font::headline())
                .padding(EdgeSet::of(Edge::bottom), 8)
                .foregroundColor(warning),
            Text(localizedString("Consider removing this permission or adding the appropriate settings to the app "
                                 "bundle. "
                     + name + " may not behave correctly until this permission is accessible."))
                .font(Font::subheadline())})
        .frame(FrameBounds{std::nullopt, std::nullopt, 400, std::nullopt, std::nullopt, std::nullopt})
        .padding()
        .background(View(warning.opacity(0.15)).ignoresSafeArea())
        .clipShape(continuousRoundedRectangle())
        .overlay(ShapeView(continuousRoundedRectangle()).stroke(warning, 1))
        .padding(EdgeSet::vertical())
        .id("inaccessibleFlag");
}

ContinueButton::ContinueButton(std::shared_ptr<SystemPermissions> systemPermissions, PermissionsCompletion completion)
    : systemPermissions_(std::move(systemPermissions))
    , completion_(std::move(completion))
{
}

View ContinueButton::body(BodyContext& context) const
{
    context.dependOn(observing(*systemPermissions_));
    return buttonStyle(Button(Text(localizedString("Continue"))
                                  .frame(std::nullopt, 40)
                                  .frame(FrameBounds{std::nullopt, std::nullopt, kUnlimited}),
                           [checker = systemPermissions_, completion = completion_] {
                               if (completion) {
                                   completion(checker->permissionResult());
                               }
                           }),
        ButtonStyle::bordered())
        .clipShape(Shape::capsule())
        .padding()
        .id("continue");
}

} // namespace vendrel::systempermissions

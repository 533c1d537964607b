#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/backend/Country.h"
#include "content/dataservices/Experience.h"
#include "content/model/DeviceType.h"
#include "content/model/QuelmProject.h"
#include "content/package/AllowedOrientation.h"
#include "content/package/AttractLoop.h"
#include "content/package/CustomFontModel.h"
#include "content/timers/PackageTimerSettings.h"
#include "foundation/coding/Codable.h"
#include "foundation/core/AnyError.h"
#include "foundation/utilities/UUID.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

class AttachmentManager;

// Device types in a fixed order (code, then name), so that the attract-loop map is written, walked
// and searched the same way every time.
struct DeviceTypeOrder {
    bool operator()(const DeviceType& a, const DeviceType& b) const
    {
        return a.code != b.code ? a.code < b.code : a.name < b.name;
    }
};

// The editable settings of one package: names, countries, pages, the marketing project, the
// targeted device families, the idle timers, attract loops, switches, experiences, font overrides,
// orientations and attachments. Every property but the style-sheet error is published: a write
// announces the change first and then hands the value to the property's publisher. Assign on the
// main thread; observers are told on the assigning thread.
//
// Five assignments do more than store: an empty name becomes "Untitled Package"; countries refresh
// `countryCodes` and prune the font overrides; product families refill the sub-families on offer
// from the system data service; timer settings post "TimerSettings.Ready"; attachments start the
// load of their "style.css" in the background.
class PackageSettings : public platform::ObservableObject {
public:
    using Date = std::chrono::system_clock::time_point;
    using Project = std::shared_ptr<const QuelmProject>;
    using FontOverrides = std::vector<std::shared_ptr<CustomFontModel>>;
    using AttractLoopsMap = std::map<DeviceType, AttractLoop, DeviceTypeOrder>;

    static constexpr const char* defaultPackageName = "Untitled Package";
    static constexpr const char* defaultDescription = "Package Description";
    static constexpr const char* styleSheetAttachmentName = "style.css";

    // The device types a package targets: a family that has a chosen sub-family is represented by
    // its sub-families alone.
    struct UniqueTargetDeviceInfo {
        std::set<std::string> excludedFamilies;
        std::set<DeviceType, DeviceTypeOrder> includedDevices;
    };

    PackageSettings();
    ~PackageSettings() override;
    PackageSettings(const PackageSettings&) = delete;
    PackageSettings& operator=(const PackageSettings&) = delete;

    // ---- properties with side effects

    const std::string& packageName() const { return packageName_.get(); }
    // An empty name is replaced by "Untitled Package" (observers hear both writes).
    void setPackageName(std::string name);
    // In-place changes of the fields with side effects have them when the change ends.
    template <typename Mutation> void modifyPackageName(Mutation&& mutation)
    {
        auto name = packageName();
        std::forward<Mutation>(mutation)(name);
        setPackageName(std::move(name));
    }
    platform::Published<std::string>::Publisher packageNamePublisher() const { return packageName_.publisher(); }

    const std::vector<Country>& countries() const { return countries_.get(); }
    // Also sets `countryCodes` and prunes the font overrides of countries no longer served
    // (an override without a country stays, its family reset to "System").
    void setCountries(std::vector<Country> countries);
    template <typename Mutation> void modifyCountries(Mutation&& mutation)
    {
        auto countries = this->countries();
        std::forward<Mutation>(mutation)(countries);
        setCountries(std::move(countries));
    }
    platform::Published<std::vector<Country>>::Publisher countriesPublisher() const { return countries_.publisher(); }

    // The two-letter codes of `countries`, refreshed by their assignment and by reading; empty
    // after construction.
    const std::vector<std::string>& countryCodes() const { return countryCodes_.get(); }
    platform::Published<std::vector<std::string>>::Publisher countryCodesPublisher() const
    {
        return countryCodes_.publisher();
    }

    const std::vector<DeviceType>& productFamilies() const { return productFamilies_.get(); }
    // Also refills `availableSubFamiliesForProductFamilies` with the sub-classes that the system
    // data service lists for each family (by name) among the United States families.
    void setProductFamilies(std::vector<DeviceType> families);
    template <typename Mutation> void modifyProductFamilies(Mutation&& mutation)
    {
        auto families = productFamilies();
        std::forward<Mutation>(mutation)(families);
        setProductFamilies(std::move(families));
    }
    platform::Published<std::vector<DeviceType>>::Publisher productFamiliesPublisher() const
    {
        return productFamilies_.publisher();
    }

    // The shared QuelmProject::empty() until a project is set; never null.
    const Project& quelmProject() const { return quelmProject_.get(); }
    void setQuelmProject(Project project);
    platform::Published<Project>::Publisher quelmProjectPublisher() const { return quelmProject_.publisher(); }

    // The timer members: the settings themselves (every assignment posts "TimerSettings.Ready"),
    // the countdown's length, the idle time-out the shell arms and the countdown page.
    const std::shared_ptr<TimerSettings>& timerSettings() const { return timers_.timerSettings(); }
    void setTimerSettings(std::shared_ptr<TimerSettings> settings) { timers_.setTimerSettings(std::move(settings)); }
    platform::Published<std::shared_ptr<TimerSettings>>::Publisher timerSettingsPublisher() const
    {
        return timers_.timerSettingsPublisher();
    }
    std::int64_t visibleResetTimeInSeconds() const { return timers_.visibleResetTimeInSeconds(); }
    std::int64_t applicationTimeout() const { return timers_.applicationTimeout(); }
    foundation::UUID visibleResetTimerPage() const { return timers_.visibleResetTimerPage(); }
    void setVisibleResetTimerPage(foundation::UUID page) { timers_.setVisibleResetTimerPage(page); }

    // Never null. Assigning starts the load of the first "style.css" attachment on a background
    // queue; its outcome reaches `stylesAttachmentParsingError` on the main queue.
    const std::shared_ptr<AttachmentManager>& attachments() const { return attachments_.get(); }
    void setAttachments(std::shared_ptr<AttachmentManager> attachments);
    // Starts the load of the current attachments' "style.css" (what an assignment does); returns at once.
    void attachmentsDidChange();
    platform::Published<std::shared_ptr<AttachmentManager>>::Publisher attachmentsPublisher() const
    {
        return attachments_.publisher();
    }

    // The error of the last failed load of "style.css", none after a successful one. Not
    // published, not coded; main thread.
    const std::optional<foundation::AnyError>& stylesAttachmentParsingError() const;
    void setStylesAttachmentParsingError(std::optional<foundation::AnyError> error);

    // ---- plain published properties

#define VITRANE_PACKAGE_SETTING(Type, name, Name)                                                                      \
    const Type& name() const                                                                                           \
    {                                                                                                                  \
        return name##_.get();                                                                                          \
    }                                                                                                                  \
    void set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        name##_.set(std::move(value));                                                                                 \
    }                                                                                                                  \
    template <typename Mutation> void modify##Name(Mutation&& mutation)                                                \
    {                                                                                                                  \
        name##_.modify(std::forward<Mutation>(mutation));                                                              \
    }                                                                                                                  \
    platform::Published<Type>::Publisher name##Publisher() const                                                       \
    {                                                                                                                  \
        return name##_.publisher();                                                                                    \
    }

    VITRANE_PACKAGE_SETTING(std::string, description, Description)
    VITRANE_PACKAGE_SETTING(std::string, packageType, PackageType)
    VITRANE_PACKAGE_SETTING(std::optional<Date>, created, Created)
    VITRANE_PACKAGE_SETTING(std::optional<Date>, modified, Modified)
    VITRANE_PACKAGE_SETTING(std::int64_t, currentUser, CurrentUser)
    VITRANE_PACKAGE_SETTING(foundation::UUID, landingPage, LandingPage)
    VITRANE_PACKAGE_SETTING(foundation::UUID, interstitialPage, InterstitialPage)
    VITRANE_PACKAGE_SETTING(foundation::UUID, screensaverOverlayPage, ScreensaverOverlayPage)
    VITRANE_PACKAGE_SETTING(std::string, quelmProduct, QuelmProduct)
    VITRANE_PACKAGE_SETTING(std::vector<DeviceType>, contentClassFilters, ContentClassFilters)
    VITRANE_PACKAGE_SETTING(std::vector<DeviceType>, productSubFamilies, ProductSubFamilies)
    VITRANE_PACKAGE_SETTING(
        std::vector<DeviceType>, availableSubFamiliesForProductFamilies, AvailableSubFamiliesForProductFamilies)
    VITRANE_PACKAGE_SETTING(AttractLoopsMap, attractLoopsMap, AttractLoopsMap)
    VITRANE_PACKAGE_SETTING(bool, isPreAnnounce, IsPreAnnounce)
    VITRANE_PACKAGE_SETTING(bool, locksInKioskMode, LocksInKioskMode)
    // An absolute URL text.
    VITRANE_PACKAGE_SETTING(std::optional<std::string>, testsLocation, TestsLocation)
    VITRANE_PACKAGE_SETTING(bool, allowBackgroundAudio, AllowBackgroundAudio)
    VITRANE_PACKAGE_SETTING(bool, motionDismissesScreensaver, MotionDismissesScreensaver)
    // Decides the orientations of a settings object read without any (defaultAllowedOrientation()).
    VITRANE_PACKAGE_SETTING(std::string, experienceType, ExperienceType)
    VITRANE_PACKAGE_SETTING(std::vector<Experience>, experiences, Experiences)
    VITRANE_PACKAGE_SETTING(FontOverrides, fontOverrideModels, FontOverrideModels)
    VITRANE_PACKAGE_SETTING(bool, isFontOverrideCountrySelected, IsFontOverrideCountrySelected)
    VITRANE_PACKAGE_SETTING(AllowedOrientation, allowedOrientation, AllowedOrientation)
#undef VITRANE_PACKAGE_SETTING

    // The default orientations for the current experience type.
    AllowedOrientation defaultAllowedOrientation() const;

    // ---- operations

    // The identifier selectors of a style-sheet file, block by block ("}" ends a block; the first
    // word of a block, from its "#"); an unreadable file gives none.
    static std::vector<std::string> styleIdentifiers(const std::filesystem::path& styleSheet);
    // Replaces the project by the system data service's project of the same id, when it knows
    // one. The assignment happens on the main thread; the call returns once it is made.
    void refreshQuelmProject();

    // Attract loops (each assignment and removal a change of `attractLoopsMap` of its own).
    UniqueTargetDeviceInfo uniqueTargetDeviceInfo() const;
    // Gives every targeted device type without an entry the first offered media-server device
    // type whose name contains its name (else the first offered), then drops the entry of each
    // family that is represented by sub-families.
    void updateAttractLoopsMap(const std::vector<std::string>& zmmDeviceTypes);
    // The entry of the code, else, for a dotted code, the entry of its family.
    std::optional<AttractLoop> attractLoop(const std::string& deviceCode) const;
    // Whether every targeted device type has an entry of its own or of its family.
    bool hasAttractLoopsForAllTargetDevices() const;

    // Equal when every coded setting is, the dates aside. (The builder's `isEquivalent` also
    // leaves out the project, product, product families and content classes.)
    bool operator==(const PackageSettings& other) const;

    // The 29 keys; see PackageSettings.cpp for the rule of each. Reading stores the name as read
    // (even empty) and does not prune the font overrides read with it.
    static const foundation::coding::RecordCoding<PackageSettings>& coding();

private:
    struct StyleLoad;
    friend struct PackageSettingsCoding;
    friend bool isEquivalent(const PackageSettings& settings, const PackageSettings& other);

    bool sameSettings(const PackageSettings& other, bool includingProject) const;
    void storeCountries(std::vector<Country> countries);

    platform::Published<std::string> packageName_{this, defaultPackageName};
    platform::Published<std::string> description_{this, defaultDescription};
    platform::Published<std::string> packageType_{this};
    platform::Published<std::vector<Country>> countries_;
    platform::Published<std::optional<Date>> created_{this};
    platform::Published<std::optional<Date>> modified_{this};
    platform::Published<std::int64_t> currentUser_{this, 0};
    platform::Published<foundation::UUID> landingPage_{this, foundation::UUID::random()};
    platform::Published<foundation::UUID> interstitialPage_{this, foundation::UUID::random()};
    platform::Published<foundation::UUID> screensaverOverlayPage_{this, foundation::UUID::random()};
    platform::Published<Project> quelmProject_{this, QuelmProject::empty()};
    platform::Published<std::string> quelmProduct_{this};
    platform::Published<std::vector<DeviceType>> contentClassFilters_{this};
    platform::Published<std::vector<DeviceType>> productSubFamilies_{this};
    platform::Published<std::vector<DeviceType>> productFamilies_{this};
    platform::Published<std::vector<DeviceType>> availableSubFamiliesForProductFamilies_{this};
    platform::Published<std::vector<std::string>> countryCodes_{this};
    PackageTimerSettings timers_{this};
    platform::Published<AttractLoopsMap> attractLoopsMap_{this};
    platform::Published<bool> isPreAnnounce_{this, false};
    platform::Published<bool> locksInKioskMode_{this, false};
    platform::Published<std::optional<std::string>> testsLocation_{this};
    platform::Published<bool> allowBackgroundAudio_{this, false};
    platform::Published<bool> motionDismissesScreensaver_{this, true};
    platform::Published<std::string> experienceType_{this};
    platform::Published<std::vector<Experience>> experiences_{this};
    platform::Published<FontOverrides> fontOverrideModels_{this};
    platform::Published<bool> isFontOverrideCountrySelected_{this, false};
    platform::Published<AllowedOrientation> allowedOrientation_{this, AllowedOrientation::anyPortrait};
    platform::Published<std::shared_ptr<AttachmentManager>> attachments_;
    // Shared with the background loads, which may outlive the settings.
    std::shared_ptr<StyleLoad> styleLoad_;
};

} // namespace vitrane::core

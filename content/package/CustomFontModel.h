#pragma once

#include <memory>
#include <optional>
#include <string>

#include "content/backend/Country.h"
#include "foundation/coding/Codable.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

// A package's font family for the texts of one country. The family "System" means no override:
// the system font is used. Shared by reference and observed while the settings are edited.
class CustomFontModel : public platform::ObservableObject {
public:
    static constexpr const char* systemFontFamilyName = "System";

    // The empty country and "System".
    CustomFontModel() = default;

    const Country& country() const { return country_.get(); }
    // A new country (the same one again too) clears the family: the family is chosen after the
    // country, and one chosen for another country rarely suits.
    void setCountry(Country country);
    template <typename Mutation> void modifyCountry(Mutation&& mutation)
    {
        Country changed = country_.get();
        std::forward<Mutation>(mutation)(changed);
        setCountry(std::move(changed));
    }
    platform::Published<Country>::Publisher countryPublisher() const { return country_.publisher(); }

    const std::string& fontFamilyName() const { return fontFamilyName_.get(); }
    void setFontFamilyName(std::string name) { fontFamilyName_.set(std::move(name)); }
    template <typename Mutation> void modifyFontFamilyName(Mutation&& mutation)
    {
        fontFamilyName_.modify(std::forward<Mutation>(mutation));
    }
    platform::Published<std::string>::Publisher fontFamilyNamePublisher() const { return fontFamilyName_.publisher(); }

    // The family to use, none when it is exactly "System" (letter case counts).
    std::optional<std::string> customFontFamilyName() const;
    void resetFontFamily() { setFontFamilyName(systemFontFamilyName); }

    // Countries by their codes (names and locales aside), then the family.
    bool operator==(const CustomFontModel& other) const
    {
        return country() == other.country() && fontFamilyName() == other.fontFamilyName();
    }

    // "country" and "fontFamilyName", both required. Reading keeps the family of the file
    // whatever the order of the keys.
    static const foundation::coding::RecordCoding<CustomFontModel>& coding();

private:
    platform::Published<Country> country_{this, Country::empty()};
    platform::Published<std::string> fontFamilyName_{this, systemFontFamilyName};
};

} // namespace vitrane::core

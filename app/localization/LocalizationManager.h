#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vitrane::app {

// Every text the application shows, looked up by a dotted key with a default text given at the
// call site. The tables are read once, at creation, and never change afterwards, so lookups may
// come from any thread.
class LocalizationManager {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    // The folder of translation files ("<locale>.json", one JSON object of texts each) inside the
    // application-group container.
    static constexpr std::string_view localePath = "supportedLocalesTranslation";
    // The application's own table among its resources, the fallback.
    static constexpr std::string_view resourceTableName = "en_US.json";
    // Translation files larger than this are not read.
    static constexpr std::uintmax_t maxTableBytes = 8u << 20;

    // Reads the tables from the application group's container, else the shipped English table.
    LocalizationManager();
    // The same with the container and the resource folder given (none: not available).
    LocalizationManager(const std::optional<std::filesystem::path>& groupContainer,
        const std::optional<std::filesystem::path>& resourceFolder);

    const std::map<std::string, Table, std::less<>>& localizations() const { return localizations_; }

    // The locale's translation of the key, else the default text: a locale without a table sends
    // the error event "Localization fault in locale <locale> for key <key>" (every time); a key
    // missing from the table logs one debug line per distinct default text in the process.
    std::string localizedString(std::string_view key, std::string_view defaultValue,
        const std::optional<std::string>& locale = std::nullopt) const;

    // The default texts of missed keys already logged, by default text (process-wide).
    static std::map<std::string, std::string> reportedMissingDefaults();

    // Language and region of the process's locale, "??" for either when it has none ("en_??").
    static std::string currentLocaleIdentifier();

    // One JSON object whose members are all texts (a translation file, the server's translations
    // answer); nothing for anything else.
    static std::optional<Table> decodeTable(std::string_view bytes);
    // Writes the table as "<locale>.json" in the folder (made when missing), atomically, so that
    // the next start reads it; a locale that is no plain file name, or a table larger than a
    // start reads, is refused.
    static std::error_code saveTable(
        const std::filesystem::path& folder, const std::string& locale, const Table& table);

    // Makes the manager answer the application's text lookup (`localizedString` of the errors)
    // while it lives (held weakly: the default texts answer once it is gone).
    static void installLookup(const std::shared_ptr<const LocalizationManager>& manager);

private:
    // False when the folder could not be listed.
    bool loadSharedTables(const std::filesystem::path& folder);
    void loadResourceTable(const std::filesystem::path& resourceFolder);

    std::map<std::string, Table, std::less<>> localizations_;
};

} // namespace vitrane::app

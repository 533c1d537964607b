#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/coding/CodingError.h"
#include "foundation/core/Result.h"
#include "foundation/logging/Appender.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/EntryFormatter.h"

namespace foundation::logging {

class EntryListEntry;
class SplunkEntry;

// The JSON form of logger configurations:
//
//   {"level": "info", "propagateMessages": false,
//    "defaultFormatter": {"formatterType": "basic",
//        "formatter": {"formatString": "${message}", "cachingEnabled": true}},
//    "appenders": [{"appenderType": "console", "appender": {"shouldAppendNewline": true}},
//                  {"appenderType": "entryList", "appender": {"entryLimit": 100}}]}
//
// Appenders ("console", "file", "entryList", "osLog", "splunk") and formatters
// ("basic", "splunk") are wrapped in descriptions that name their kind. A
// failure is reported through Log::reportError by every coder it passes
// through (so a bad appender inside a configuration gives a report per level
// of nesting) and then returned; nothing partial is made. A configuration
// read from JSON has debugging disabled; a file appender read from JSON has no
// age limit and never starts flushing by itself.

using coding::CodingError;

Result<ConfigurationPtr, CodingError> decodeConfiguration(std::string_view json);
Result<std::string, CodingError> encodeConfiguration(const Configuration& configuration);

Result<AppenderDescription, CodingError> decodeAppenderDescription(std::string_view json);
Result<std::string, CodingError> encodeAppenderDescription(const AppenderDescription& description);

// The "appender" object of one kind alone.
Result<AppenderPtr, CodingError> decodeAppender(AppenderDescription::AppenderType type, std::string_view json);
Result<std::string, CodingError> encodeAppender(const AppenderDescription& description);

Result<EntryFormatterDescription, CodingError> decodeFormatterDescription(std::string_view json);
Result<std::string, CodingError> encodeFormatterDescription(const EntryFormatterDescription& description);

// Entries: the keys of an entry ("context", "message") and, in the same
// object, "formatter" or "appName".
Result<std::shared_ptr<const EntryListEntry>, CodingError> decodeEntryListEntry(std::string_view json);
Result<std::string, CodingError> encodeEntryListEntry(const EntryListEntry& entry);
Result<std::shared_ptr<const SplunkEntry>, CodingError> decodeSplunkEntry(std::string_view json);
Result<std::string, CodingError> encodeSplunkEntry(const SplunkEntry& entry);

} // namespace foundation::logging

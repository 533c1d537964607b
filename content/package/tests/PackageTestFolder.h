#pragma once

#include <filesystem>

#include "content/records/tests/FolderRecordTestSupport.h"
#include "testsupport/TempFolder.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace packagetests {

// A temporary folder, removed with everything in it.
using TemporaryFolder = testsupport::TempFolder;

using recordtests::readText;
using recordtests::writeText;

// The system events sent while it is alive.
using RecordedEvents = testsupport::SystemEventRecorder;

// What the package logs while it lives, by level, without the workspace's checkpoint lines (they
// hold " | ").
class PackageLog : public testsupport::LogRecorder {
public:
    std::vector<std::string> lines(foundation::logging::Level level) const
    {
        std::vector<std::string> kept;
        for (auto& message : messages(level)) {
            if (message.find(" | ") == std::string::npos)
                kept.push_back(std::move(message));
        }
        return kept;
    }
};

} // namespace packagetests

#pragma once

#include <filesystem>

#include "content/records/tests/FolderRecordTestSupport.h"
#include "testsupport/TempFolder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace packagetests {

// A temporary folder, removed with everything in it.
using TemporaryFolder = testsupport::TempFolder;

using recordtests::readText;
using recordtests::writeText;

// The system events sent while it is alive.
using RecordedEvents = testsupport::SystemEventRecorder;

} // namespace packagetests

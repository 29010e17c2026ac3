// The file router: every path-based open of the platform comes here. A path
// under a folder that has a packed archive beside it (the folder "Resource"
// and the file "Resource.dat") is read from inside the archive; any other
// path opens the loose file.
#pragma once

#include <string>

#include "platform/stream.h"

// Makes the router the platform's stream table. Start-up calls it before
// anything is read; until then the plain table serves loose files only.
void installFileRouter();

namespace archive {

constexpr int kMaxOpenArchives = 4096;
constexpr int kMaxRoutedFiles = 32768;
// Full paths and archive paths live in fixed buffers of this many bytes;
// longer ones are refused.
constexpr size_t kMaxFullPath = 255;
constexpr const char* kDefaultExtension = "DXA";

// The router's twelve operations.
const StreamFunctionTable& fileRouterTable();

// The absolute form of a Shift-JIS game path: the current folder in front
// of a relative path, '/' separators, "." and ".." resolved (the last
// component is kept as given). False when it would exceed kMaxFullPath.
bool makeFullPath(const char* path, std::string& full);

// Closes every archive that no open file uses (a full table does it too).
void closeIdleArchives();

namespace testing {
// Lowers the number of routed files that may be open at once (0 restores
// the real limit), so the limit can be reached without thousands of files.
void setMaxRoutedFiles(int limit);
// Receives the router's log lines instead of the platform log (null restores).
void setLogHook(void (*hook)(const char* text));
// Archives in the table (in use or idle).
int openArchiveCount();
}  // namespace testing

}  // namespace archive

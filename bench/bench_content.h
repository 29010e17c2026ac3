// A temporary game folder for the benchmarks: the generated content's
// folders linked in, plus files of the benchmark's own (a stage, a script).
#pragma once

#include <string>
#include <vector>

namespace benchcontent {

// Makes the folder and enters it. `files` are (Shift-JIS game path, bytes);
// every other entry of the generated content (Resource/*, Font, ...) is a
// link to the real one. Returns false when the content was never generated.
bool enterFolder(const std::vector<std::pair<std::string, std::string>>& files);

// Headless drivers for a benchmark that starts the platform.
void useHeadlessDrivers();

}  // namespace benchcontent

// Folder listing and the Shift-JIS name tests built on it.
#pragma once

#include <string>
#include <vector>

// The plain files of a folder, sorted by name (byte order), names beginning
// with '.' left out as hidden. A folder that cannot be read prints a line on
// the standard output and gives an empty list.
std::vector<std::string> listFiles(const std::string& folder);

// Whether a Shift-JIS text holds the needle starting on a character
// boundary (so a trail byte such as the 0x5F of "タ" is never taken for '_').
bool sjisContains(const std::string& text, const std::string& needle);

// An extra stage file: its extension from the last '.' is exactly ".bin"
// and its name holds no '_'. Gives the stage name (without ".bin").
bool extraStageName(const std::string& fileName, std::string& stageName);

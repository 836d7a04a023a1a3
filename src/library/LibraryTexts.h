#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>

namespace yomikura {

// Every text of the library, found in one walk: the paths, relative to the
// library folder with "/" between components, of the plain files in the
// author folders and below. The program's own entries at the top (the work
// folder temp, hidden files and folders such as the record) hold no stored
// work and are left out; so are links, which are never followed nor taken
// for a text. A folder that cannot be read counts as empty, a missing
// library as an empty one.
std::unordered_set<std::string> libraryTexts(const std::filesystem::path& libraryFolder);

} // namespace yomikura

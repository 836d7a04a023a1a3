#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <unordered_set>

namespace yomikura {

// Paths of texts. The standard string hash keeps each entry's hash with
// it, so a look-up never hashes a stored path again.
using TextSet = std::unordered_set<std::string>;

// Every text of the library, found in one walk: the paths, relative to the
// library folder with "/" between components, of the plain files in the
// author folders and below. The program's own entries at the top (the work
// folder temp, hidden files and folders such as the record) hold no stored
// work and are left out. A link to a folder is looked through, as the store
// command writes through it (a reader may keep an author on another disk),
// each folder it leads to once; a link to a file is never taken for a text.
// A folder that cannot be read counts as empty, a missing library as an
// empty one. expected is how many texts are likely, so the set is made once
// at its size.
TextSet libraryTexts(const std::filesystem::path& libraryFolder, std::size_t expected = 0);

} // namespace yomikura

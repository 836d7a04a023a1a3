#pragma once

#include "grid/StringGrid.h"
#include "library/LibrarySnapshot.h"
#include "library/RecordedWork.h"

#include <filesystem>
#include <vector>

namespace yomikura {

// Whether the recorded text is gone or no longer the one recorded. The size
// and time of the file are compared first; the text is read for its hash
// only when they moved, so an unchanged library is not read at all.
bool textChanged(const RecordedWork& recorded, const std::filesystem::path& libraryFolder);

// The catalogue rows, in ascending order, of the stored works that want
// storing again: those whose catalogue row now names another archive than
// the one recorded, and those whose text is missing or no longer matches its
// recorded size and hash. Looks at every recorded text: for the explicit
// list command on a worker thread, not for every start-up.
std::vector<int> revisedWorkRows(const StringGrid& catalogue, const LibrarySnapshot& library);

} // namespace yomikura

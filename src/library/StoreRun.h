#pragma once

#include "grid/StringGrid.h"
#include "library/StoreObserver.h"
#include "library/StoreOutcome.h"
#include "library/WorkFolder.h"
#include "net/Transfer.h"

#include <filesystem>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace yomikura {

// The store command: every marked work of the result grid is downloaded,
// unpacked and filed in the library as author / title.txt, or as
// author / title / subtitle.txt when it has a subtitle. Every name goes
// through safeFolderName or safeFileName, which the stored-works check uses
// too, so a work is looked for under the very name it was stored by.

// Copies the marked rows of the result grid (columns 作者名, 作品名, 副題 and
// 作品URL), in ascending row order. Marks on the header row or past the last
// row designate no work and are left out. Runs on the window's thread, before
// the run starts.
std::vector<MarkedWork> collectMarkedWorks(const StringGrid& result, const std::set<int>& marks);

// Whether the address names a ZIP archive: its extension (from the last "."
// on, when no "/", "\" or ":" follows) is ".zip" in any case of A..Z. An
// address with a query or fragment after ".zip" does not pass.
bool hasZipExtension(std::string_view url);

// Where a work is filed. fileName is empty when the work has neither title
// nor subtitle to name it by.
struct WorkDestination
{
    std::filesystem::path folder;
    std::string fileName;
};

WorkDestination workDestination(const MarkedWork& work, const std::filesystem::path& libraryFolder);

// Stores the works one after the other, each as the only transfer under way,
// and returns one outcome per work in the order given. A failed work is
// reported and the run goes on. When stop is requested, the transfer under
// way is cancelled at once and it and every work not yet attempted are
// Cancelled. Runs on a worker thread; the observer is called there.
std::vector<WorkOutcome> storeWorks(const std::vector<MarkedWork>& works, const WorkFolder& folders,
                                    Transport& transport, StoreObserver& observer, std::stop_token stop);

} // namespace yomikura

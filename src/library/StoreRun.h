#pragma once

#include "grid/StringGrid.h"
#include "library/StoreLedger.h"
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

// The path its names give a work, relative to the library folder; empty for
// a work with neither title nor subtitle.
std::filesystem::path usualPath(const MarkedWork& work);

// Stores the works in the order given and returns one outcome per work in
// that order. A failed work is reported and the run goes on.
//
// The caller holds the library's lock (LibraryFolder::tryLock) for the whole run: the work
// folder is shared by every copy of the program.
//
// Everything runs on the calling thread (a worker, never the window's), at
// its priority. Transfers are made one after the other over the one
// transport, each the only transfer under way; the works whose archives are
// in are unpacked and filed, in order, while a later transfer waits on the
// network, and the rest at the end. The archives downloaded and not yet
// filed are held in memory: a few megabytes of them at most, or a single
// larger one.
//
// A text is never visible under its final name before it is whole, and the
// library's file system is flushed once before the run returns when a text
// was filed. With a ledger, each downloaded work is filed where the ledger
// plans (replacing an older revision only when it says so, the old text
// kept under .旧版), the ledger hears of each text filed, and of the flush.
// Without one, a work goes where its names say and nothing is replaced.
//
// When stop is requested, the transfer under way is cancelled at once and it
// and every work not yet attempted are Cancelled; a work whose archive is in
// already is still filed. An exception ends the run and reaches the caller;
// one from a download only after the works whose archives are in are filed.
// The observer is called on the calling thread: a work starts before it
// finishes, works start and finish in order, and later works may start
// before an earlier one finishes.
std::vector<WorkOutcome> storeWorks(const std::vector<MarkedWork>& works, const WorkFolder& folders,
                                    Transport& transport, StoreObserver& observer, std::stop_token stop,
                                    StoreLedger* ledger = nullptr);

} // namespace yomikura

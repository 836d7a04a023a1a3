/*
 * Finds the stored works that want storing again. revisedWorkRows walks the catalogue's data rows,
 * looks each one up in the library snapshot by 作品ID and author, and keeps a row when its archive
 * changed or textChanged finds its file missing or altered.
 */
#include "library/RevisedWorks.h"

#include "catalogue/CatalogueColumns.h"
#include "library/StoredState.h"
#include "library/TextFingerprint.h"

namespace yomikura {

bool textChanged(const RecordedWork& recorded, const std::filesystem::path& libraryFolder)
{
    const std::filesystem::path file = libraryFolder / recorded.path;
    const auto stamp = fileStamp(file);
    if (!stamp || stamp->size != recorded.size)
        return true;
    // The same size and the same modification time count as unchanged, without the file being
    // read.
    if (stamp->modifiedNs == recorded.modifiedNs)
        return false;
    // Only a moved time leads to the hash being read; an empty recorded hash counts as changed,
    // since there is nothing to compare with.
    return recorded.sha256.empty() || sha256Hex(file) != recorded.sha256;
}

std::vector<int> revisedWorkRows(const StringGrid& catalogue, const LibrarySnapshot& library)
{
    std::vector<int> rows;
    // Row 0 is passed over; data rows start at 1.
    for (int row = 1; row < catalogue.rowCount(); ++row) {
        const RecordedWork* recorded = library.recordedWork(catalogue.cell(CatalogueColumn::No, row),
                                                            catalogue.cell(CatalogueColumn::Author, row));
        if (!recorded)
            continue;
        if (archiveChanged(*recorded, catalogue.cell(CatalogueColumn::Url, row),
                           catalogue.cell(CatalogueColumn::Updated, row)) ||
            textChanged(*recorded, library.libraryFolder()))
            rows.push_back(row);
    }
    return rows;
}

} // namespace yomikura

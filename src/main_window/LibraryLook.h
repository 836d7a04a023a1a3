#pragma once

#include "RowSign.h"
#include "grid/StringGrid.h"
#include "library/LibrarySnapshot.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace yomikura {
class LibraryRecord;
}

// The window's idea of the reader's library: one look at it, taken on a
// worker thread, then only read by the window. It gives the signs both grids
// show and finds the stored text of a row for the commands that open it.
class LibraryLook
{
public:
    LibraryLook() = default;

    // Takes the library at one look against the catalogue, adopting what was
    // stored without a record. On a worker thread, with a catalogue grid the
    // window does not change meanwhile.
    static LibraryLook take(yomikura::LibraryRecord& record, const yomikura::StringGrid& catalogue);

    // As take, but a look that fails costs the signs, never the command that
    // asked for it: none is returned then.
    static std::optional<LibraryLook> tryTake(yomikura::LibraryRecord& record,
                                              const yomikura::StringGrid& catalogue) noexcept;

    // The library as this look saw it; null before the first look.
    const std::shared_ptr<const yomikura::LibrarySnapshot>& snapshot() const noexcept { return m_snapshot; }

    // Shared by both grids' views; null before the first look.
    const std::shared_ptr<const WorkSigns>& signs() const noexcept { return m_signs; }

    // Where the record's database was moved aside, damaged, when this look
    // opened it; the reader is told once.
    const std::optional<std::filesystem::path>& damagedMovedTo() const noexcept { return m_damagedMovedTo; }

    // The text of the work of a grid row (catalogue or result grid) when it
    // is stored and there; none otherwise.
    std::optional<std::filesystem::path> storedText(const yomikura::StringGrid& grid, int row) const;

private:
    std::shared_ptr<const yomikura::LibrarySnapshot> m_snapshot;
    std::shared_ptr<const WorkSigns> m_signs;
    std::optional<std::filesystem::path> m_damagedMovedTo;
};

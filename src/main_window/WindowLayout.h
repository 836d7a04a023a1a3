#pragma once

#include <QPoint>
#include <QSize>

#include <optional>
#include <vector>

// What the window remembers of how the reader left it. Every value is on its
// own: one that was missing or unusable in the settings file is absent, and
// the window keeps its design value for that one alone.
struct WindowLayout
{
    // The client area in its normal (not maximised) state, global coordinates.
    std::optional<QSize> size{};
    std::optional<QPoint> position{};
    bool maximized = false;
    // The height the splitter gave the catalogue grid; the result area above
    // takes the rest of whatever height the window opens with.
    std::optional<int> catalogueHeight{};
    // Indexed by column; an absent width keeps the column's design width.
    std::vector<std::optional<int>> resultColumnWidths{};
    std::vector<std::optional<int>> catalogueColumnWidths{};
    // The result grid's sort: column and direction; none while unsorted.
    std::optional<int> sortColumn{};
    bool sortDescending = false;
};

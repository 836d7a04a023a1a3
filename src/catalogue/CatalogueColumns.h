#pragma once

#include "grid/StringGrid.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace yomikura {

// Column numbers of the catalogue grid. The result grid has the first eight
// (No .. 作品URL) with the same numbers.
namespace CatalogueColumn {
constexpr int No = 0;
constexpr int Author = 1;
constexpr int Title = 2;
constexpr int Subtitle = 3;
constexpr int Published = 4;
constexpr int Updated = 5;
constexpr int Publisher = 6;
constexpr int Url = 7;
constexpr int AuthorKana = 8;
constexpr int AuthorKatakana = 9;
constexpr int AuthorRomaji = 10;
constexpr int TitleKana = 11;
constexpr int TitleKatakana = 12;
constexpr int TitleRomaji = 13;
constexpr int SubtitleKana = 14;
constexpr int SubtitleKatakana = 15;
constexpr int SubtitleRomaji = 16;
} // namespace CatalogueColumn

constexpr int kCatalogueColumnCount = 17;
constexpr int kResultColumnCount = 8;

constexpr std::array<std::string_view, kCatalogueColumnCount> kCatalogueCaptions = {
    "No",           "作者名",       "作品名",   "副題",         "公開日",       "最終更新日",
    "出版社",       "作品URL",      "作者かな", "作者カタカナ", "作者ローマ字", "作品かな",
    "作品カタカナ", "作品ローマ字", "副題かな", "副題カタカナ", "副題ローマ字",
};

constexpr std::array<int, kCatalogueColumnCount> kCatalogueColumnWidths = {
    50, 130, 200, 200, 100, 100, 200, 400, 150, 150, 150, 130, 150, 130, 130, 150, 130,
};

// Writes the header captions into row 0. The result grid has the first
// eight columns of the catalogue grid, so both take their captions from here.
inline void writeCaptions(StringGrid& grid)
{
    const int cols = std::min(grid.colCount(), kCatalogueColumnCount);
    for (int col = 0; col < cols; ++col)
        grid.setCell(col, 0, kCatalogueCaptions[static_cast<std::size_t>(col)]);
}

// The catalogue file, kept beside the program.
constexpr std::string_view kCatalogueFileName = "list_person_all_extended_utf8.csv";

} // namespace yomikura

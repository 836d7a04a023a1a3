#include "search/SearchKeys.h"

#include "base/Utf8.h"
#include "catalogue/CatalogueColumns.h"
#include "search/CharType.h"
#include "search/RomajiSpelling.h"
#include "search/RomajiToKana.h"
#include "search/SearchIndex.h"
#include "search/TextFolding.h"

#include <optional>
#include <vector>

namespace yomikura {

namespace {

using namespace CatalogueColumn;

enum class Script
{
    AsWritten,
    Kana,
    Latin,
};

// The text as the reader meant it, trimmed, and the script that decides
// where it is looked for; nullopt when there is nothing to look for.
struct Meant
{
    std::string_view text;
    Script script;
};

std::optional<Meant> meant(std::string_view typed)
{
    if (!utf8::isValid(typed))
        return std::nullopt;
    const std::string_view trimmed = trimSpaces(typed);
    if (trimmed.empty())
        return std::nullopt;
    // A name may start with a marked vowel (Ōe), which is Latin all the same.
    const std::string charClass = CharType(folded(withLongVowelsSpelledOut(trimmed), Folding::WidthAndCase));
    if (charClass == "HIRA" || charClass == "KANA")
        return Meant{trimmed, Script::Kana};
    if (charClass == "ABC")
        return Meant{trimmed, Script::Latin};
    return Meant{trimmed, Script::AsWritten};
}

// Each column with the text folded as that column is.
void addKeys(std::vector<SearchKey>& keys, const std::vector<int>& columns, std::string_view text)
{
    for (const int column : columns) {
        std::string key = folded(text, *SearchIndex::foldingOf(column));
        if (!key.empty())
            keys.push_back({column, std::move(key)});
    }
}

// The Latin text as kana, nullopt when some letter does not convert. It is
// read with its apostrophes (shin'ichi), which the romaji columns' fold
// drops, and with its marked long vowels as an input method takes them
// (ryūnosuke as ryuunosuke).
std::optional<std::string> latinAsKana(std::string_view text)
{
    return romajiToKana(folded(withLongVowelsSpelledOut(text), Folding::WidthAndCase));
}

// Where one search looks, by the script of the text typed. Latin text is
// also read as kana and looked for in the kana columns.
struct KeyColumns
{
    std::vector<int> asWritten;
    std::vector<int> kana;
    std::vector<int> latin;
};

std::vector<SearchKey> searchKeys(std::string_view text, const KeyColumns& columns)
{
    std::vector<SearchKey> keys;
    const std::optional<Meant> m = meant(text);
    if (!m)
        return keys;
    switch (m->script) {
    case Script::AsWritten:
        addKeys(keys, columns.asWritten, m->text);
        break;
    case Script::Kana:
        addKeys(keys, columns.kana, m->text);
        break;
    case Script::Latin:
        addKeys(keys, columns.latin, m->text);
        if (const std::optional<std::string> kana = latinAsKana(m->text))
            addKeys(keys, columns.kana, *kana);
        break;
    }
    return keys;
}

} // namespace

std::vector<SearchKey> authorSearchKeys(std::string_view text)
{
    static const KeyColumns columns{{Author}, {AuthorKatakana}, {AuthorRomaji}};
    return searchKeys(text, columns);
}

std::vector<SearchKey> titleSearchKeys(std::string_view text)
{
    static const KeyColumns columns{
        {Title, Subtitle}, {TitleKatakana, SubtitleKatakana}, {Title, Subtitle, TitleRomaji, SubtitleRomaji}};
    return searchKeys(text, columns);
}

} // namespace yomikura

#pragma once

#include <array>
#include <string>
#include <string_view>

namespace yomikura {

// The katakana and romaji forms that the catalogue load adds beside each
// hiragana reading. The searches match typed katakana and Latin letters
// against these forms, so their exact output decides what can be found.
// All texts are UTF-8.

// One kana of the romaji table and its spelling in lower-case ASCII.
struct RomajiEntry
{
    std::string_view H;
    std::string_view R;
};

// Each kana is spelled on its own (きゃ is kiya), and っ has no spelling of its
// own: it doubles the first letter of the kana after it.
inline constexpr std::array<RomajiEntry, 80> Map = {{
    {"あ", "a"},  {"い", "i"},  {"う", "u"},   {"え", "e"},   {"お", "o"},   {"か", "ka"}, {"き", "ki"},
    {"く", "ku"}, {"け", "ke"}, {"こ", "ko"},  {"さ", "sa"},  {"し", "shi"}, {"す", "su"}, {"せ", "se"},
    {"そ", "so"}, {"た", "ta"}, {"ち", "chi"}, {"つ", "tsu"}, {"て", "te"},  {"と", "to"}, {"な", "na"},
    {"に", "ni"}, {"ぬ", "nu"}, {"ね", "ne"},  {"の", "no"},  {"は", "ha"},  {"ひ", "hi"}, {"ふ", "fu"},
    {"へ", "he"}, {"ほ", "ho"}, {"ま", "ma"},  {"み", "mi"},  {"む", "mu"},  {"め", "me"}, {"も", "mo"},
    {"や", "ya"}, {"ゆ", "yu"}, {"よ", "yo"},  {"ら", "ra"},  {"り", "ri"},  {"る", "ru"}, {"れ", "re"},
    {"ろ", "ro"}, {"わ", "wa"}, {"を", "o"},   {"ん", "n"},   {"ゃ", "ya"},  {"ゅ", "yu"}, {"ょ", "yo"},
    {"ぁ", "a"},  {"ぃ", "i"},  {"ぅ", "u"},   {"ぇ", "e"},   {"ぉ", "o"},   {"っ", ""},   {"が", "ga"},
    {"ぎ", "gi"}, {"ぐ", "gu"}, {"げ", "ge"},  {"ご", "go"},  {"ざ", "za"},  {"じ", "ji"}, {"ず", "zu"},
    {"ぜ", "ze"}, {"ぞ", "zo"}, {"だ", "da"},  {"ぢ", "ji"},  {"づ", "zu"},  {"で", "de"}, {"ど", "do"},
    {"ば", "ba"}, {"び", "bi"}, {"ぶ", "bu"},  {"べ", "be"},  {"ぼ", "bo"},  {"ぱ", "pa"}, {"ぴ", "pi"},
    {"ぷ", "pu"}, {"ぺ", "pe"}, {"ぽ", "po"},
}};

// Every hiragana U+3041..U+3096 becomes the katakana 0x60 above it; all other
// characters, and bytes that are not valid UTF-8, stay as they are.
std::string HiraToKata(std::string_view text);

// The reading spelled through Map; characters not in Map are dropped, so the
// result holds lower-case ASCII letters only.
std::string HiraToRoma(std::string_view text);

// The same conversions appended to a buffer the caller reuses, so loading the
// whole catalogue does not allocate once per reading.
void appendHiraToKata(std::string& out, std::string_view text);
void appendHiraToRoma(std::string& out, std::string_view text);

} // namespace yomikura

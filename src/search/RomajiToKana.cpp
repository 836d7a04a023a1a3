/*
 * Turns typed romaji into hiragana. The lowered text is walked from left to right, and at each
 * point the branches are tried in order: a non-letter, a syllabic n, m before b or p, a doubled
 * consonant for っ, and finally the longest matching spelling in kSyllables. The helpers look only
 * at the front of the remaining view. Each branch removes at least one byte, so the loop always
 * moves forward. A letter that no branch accepts ends the conversion with nullopt.
 */
#include "search/RomajiToKana.h"

#include "base/AsciiText.h"

#include <algorithm>
#include <array>

namespace yomikura {

namespace {

// Both views point into string literals, so the table entries stay valid for the whole program.
struct Syllable
{
    std::string_view romaji;
    std::string_view kana;
};

// Every spelling an input method takes for a syllable, n alone and the
// doubled consonants aside (they depend on the letter after them).
constexpr std::array<Syllable, 215> kSyllables = {{
    {"a", "あ"},     {"i", "い"},     {"u", "う"},     {"e", "え"},     {"o", "お"},     {"ka", "か"},
    {"ki", "き"},    {"ku", "く"},    {"ke", "け"},    {"ko", "こ"},    {"kya", "きゃ"}, {"kyi", "きぃ"},
    {"kyu", "きゅ"}, {"kye", "きぇ"}, {"kyo", "きょ"}, {"ga", "が"},    {"gi", "ぎ"},    {"gu", "ぐ"},
    {"ge", "げ"},    {"go", "ご"},    {"gya", "ぎゃ"}, {"gyi", "ぎぃ"}, {"gyu", "ぎゅ"}, {"gye", "ぎぇ"},
    {"gyo", "ぎょ"}, {"sa", "さ"},    {"si", "し"},    {"su", "す"},    {"se", "せ"},    {"so", "そ"},
    {"sya", "しゃ"}, {"syi", "しぃ"}, {"syu", "しゅ"}, {"sye", "しぇ"}, {"syo", "しょ"}, {"shi", "し"},
    {"sha", "しゃ"}, {"shu", "しゅ"}, {"she", "しぇ"}, {"sho", "しょ"}, {"za", "ざ"},    {"zi", "じ"},
    {"zu", "ず"},    {"ze", "ぜ"},    {"zo", "ぞ"},    {"zya", "じゃ"}, {"zyi", "じぃ"}, {"zyu", "じゅ"},
    {"zye", "じぇ"}, {"zyo", "じょ"}, {"ja", "じゃ"},  {"ji", "じ"},    {"ju", "じゅ"},  {"je", "じぇ"},
    {"jo", "じょ"},  {"jya", "じゃ"}, {"jyi", "じぃ"}, {"jyu", "じゅ"}, {"jye", "じぇ"}, {"jyo", "じょ"},
    {"ta", "た"},    {"ti", "ち"},    {"tu", "つ"},    {"te", "て"},    {"to", "と"},    {"tya", "ちゃ"},
    {"tyi", "ちぃ"}, {"tyu", "ちゅ"}, {"tye", "ちぇ"}, {"tyo", "ちょ"}, {"tsu", "つ"},   {"tsa", "つぁ"},
    {"tsi", "つぃ"}, {"tse", "つぇ"}, {"tso", "つぉ"}, {"tha", "てゃ"}, {"thi", "てぃ"}, {"thu", "てゅ"},
    {"the", "てぇ"}, {"tho", "てょ"}, {"chi", "ち"},   {"cha", "ちゃ"}, {"chu", "ちゅ"}, {"che", "ちぇ"},
    {"cho", "ちょ"}, {"cya", "ちゃ"}, {"cyi", "ちぃ"}, {"cyu", "ちゅ"}, {"cye", "ちぇ"}, {"cyo", "ちょ"},
    {"ca", "か"},    {"ci", "し"},    {"cu", "く"},    {"ce", "せ"},    {"co", "こ"},    {"da", "だ"},
    {"di", "ぢ"},    {"du", "づ"},    {"de", "で"},    {"do", "ど"},    {"dya", "ぢゃ"}, {"dyi", "ぢぃ"},
    {"dyu", "ぢゅ"}, {"dye", "ぢぇ"}, {"dyo", "ぢょ"}, {"dha", "でゃ"}, {"dhi", "でぃ"}, {"dhu", "でゅ"},
    {"dhe", "でぇ"}, {"dho", "でょ"}, {"na", "な"},    {"ni", "に"},    {"nu", "ぬ"},    {"ne", "ね"},
    {"no", "の"},    {"nya", "にゃ"}, {"nyi", "にぃ"}, {"nyu", "にゅ"}, {"nye", "にぇ"}, {"nyo", "にょ"},
    {"ha", "は"},    {"hi", "ひ"},    {"hu", "ふ"},    {"he", "へ"},    {"ho", "ほ"},    {"hya", "ひゃ"},
    {"hyi", "ひぃ"}, {"hyu", "ひゅ"}, {"hye", "ひぇ"}, {"hyo", "ひょ"}, {"fu", "ふ"},    {"fa", "ふぁ"},
    {"fi", "ふぃ"},  {"fe", "ふぇ"},  {"fo", "ふぉ"},  {"fya", "ふゃ"}, {"fyu", "ふゅ"}, {"fyo", "ふょ"},
    {"ba", "ば"},    {"bi", "び"},    {"bu", "ぶ"},    {"be", "べ"},    {"bo", "ぼ"},    {"bya", "びゃ"},
    {"byi", "びぃ"}, {"byu", "びゅ"}, {"bye", "びぇ"}, {"byo", "びょ"}, {"pa", "ぱ"},    {"pi", "ぴ"},
    {"pu", "ぷ"},    {"pe", "ぺ"},    {"po", "ぽ"},    {"pya", "ぴゃ"}, {"pyi", "ぴぃ"}, {"pyu", "ぴゅ"},
    {"pye", "ぴぇ"}, {"pyo", "ぴょ"}, {"ma", "ま"},    {"mi", "み"},    {"mu", "む"},    {"me", "め"},
    {"mo", "も"},    {"mya", "みゃ"}, {"myi", "みぃ"}, {"myu", "みゅ"}, {"mye", "みぇ"}, {"myo", "みょ"},
    {"ya", "や"},    {"yu", "ゆ"},    {"yo", "よ"},    {"yi", "い"},    {"ye", "いぇ"},  {"ra", "ら"},
    {"ri", "り"},    {"ru", "る"},    {"re", "れ"},    {"ro", "ろ"},    {"rya", "りゃ"}, {"ryi", "りぃ"},
    {"ryu", "りゅ"}, {"rye", "りぇ"}, {"ryo", "りょ"}, {"wa", "わ"},    {"wi", "うぃ"},  {"wu", "う"},
    {"we", "うぇ"},  {"wo", "を"},    {"va", "ゔぁ"},  {"vi", "ゔぃ"},  {"vu", "ゔ"},    {"ve", "ゔぇ"},
    {"vo", "ゔぉ"},  {"xa", "ぁ"},    {"xi", "ぃ"},    {"xu", "ぅ"},    {"xe", "ぇ"},    {"xo", "ぉ"},
    {"xya", "ゃ"},   {"xyu", "ゅ"},   {"xyo", "ょ"},   {"xtu", "っ"},   {"xtsu", "っ"},  {"xwa", "ゎ"},
    {"la", "ぁ"},    {"li", "ぃ"},    {"lu", "ぅ"},    {"le", "ぇ"},    {"lo", "ぉ"},    {"lya", "ゃ"},
    {"lyu", "ゅ"},   {"lyo", "ょ"},   {"ltu", "っ"},   {"ltsu", "っ"},  {"lwa", "ゎ"},
}};

// This must equal the longest romaji in kSyllables ("xtsu", "ltsu"). syllableAt never tries a
// longer head, so a longer spelling added to the table would never be found.
constexpr std::size_t kLongestSyllable = 4;

constexpr bool isVowel(char c)
{
    return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o';
}

// Only lower-case ASCII counts as a letter. The input is lowered first, and UTF-8 bytes of other
// scripts fall outside this range, so they are copied through.
constexpr bool isLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

// The syllable that the text starts with, the longest spelling first, or
// nullptr.
const Syllable* syllableAt(std::string_view text)
{
    // The heads are tried longest first. For "kyoto" the code tries "kyot" (not in the table) and
    // then "kyo" (きょ). Each length is a linear scan of the table, so a syllable costs at most four
    // scans.
    for (std::size_t length = std::min(kLongestSyllable, text.size()); length > 0; --length) {
        const std::string_view head = text.substr(0, length);
        const auto found = std::find_if(kSyllables.begin(), kSyllables.end(),
                                        [&](const Syllable& s) { return s.romaji == head; });
        if (found != kSyllables.end())
            return &*found;
    }
    return nullptr;
}

// The letters of n that make ん at the start of text ("n", "nn" or "n'"),
// or 0 when this n starts a syllable instead.
std::size_t syllabicNLength(std::string_view text)
{
    // NUL marks the end of the text. It is neither a vowel, y, n nor an apostrophe, so a final n
    // takes one letter as ん.
    const char next = text.size() > 1 ? text[1] : '\0';
    // "n'" uses up both characters, so the apostrophe never reaches the main loop.
    if (next == '\'')
        return 2;
    if (next == 'n') {
        // nn before a vowel or y is ん and an n-row syllable (konnichiwa).
        const char after = text.size() > 2 ? text[2] : '\0';
        // Trace of "nnichi": after is 'i', so only the first n is taken and "ni" starts the next
        // syllable. For "nnk" or a final "nn", both letters make one ん.
        return isVowel(after) || after == 'y' ? 1 : 2;
    }
    // Before a vowel or y the result is 0, so the main loop hands n to the syllable table (na,
    // nya).
    return isVowel(next) || next == 'y' ? 0 : 1;
}

// Whether the letter at the start of text is a consonant that is doubled
// for っ: kk, ss, pp, and t before ch (matcha).
bool startsWithSmallTsu(std::string_view text)
{
    // n is excluded so that nn stays with syllabicNLength, and vowels are excluded so a doubled
    // vowel is read as two syllables.
    if (text.size() < 2 || !isLetter(text[0]) || isVowel(text[0]) || text[0] == 'n')
        return false;
    // substr(1, 2) may return fewer than two characters at the end, and then the comparison simply
    // fails. For "matcha", the "t" before "cha" gives っ.
    return text[1] == text[0] || (text[0] == 't' && text.substr(1, 2) == "ch");
}

} // namespace

std::optional<std::string> romajiToKana(std::string_view romaji)
{
    // A lowered copy means the table needs only lower-case spellings, and the caller's text is
    // left untouched.
    std::string lower(romaji);
    std::transform(lower.begin(), lower.end(), lower.begin(), ascii::lowered);
    std::string_view rest = lower;

    std::string kana;
    while (!rest.empty()) {
        const char c = rest.front();
        if (!isLetter(c)) {
            // Non-letters are copied byte by byte, so a multi-byte UTF-8 character passes through
            // whole. The only exceptions are "-", which becomes ー, and the apostrophe, which is
            // dropped.
            if (c == '-')
                kana += "ー";
            else if (c != '\'')
                kana.push_back(c);
            rest.remove_prefix(1);
        } else if (c == 'n' && syllabicNLength(rest) > 0) {
            kana += "ん";
            // This removes one or two letters, as counted above: "n" and a single n of "nn" before
            // a vowel, or both letters of "n'" or of a final "nn".
            rest.remove_prefix(syllabicNLength(rest));
        } else if (c == 'm' && rest.size() > 1 && (rest[1] == 'b' || rest[1] == 'p')) {
            kana += "ん";
            // Only the m is removed; the b or p then starts the next syllable, so "shimbun" gives
            // しんぶん.
            rest.remove_prefix(1);
        } else if (startsWithSmallTsu(rest)) {
            kana += "っ";
            // Only the first of the doubled letters is removed. In "kitte", the second t then
            // reads "te" as て.
            rest.remove_prefix(1);
        } else if (const Syllable* syllable = syllableAt(rest)) {
            kana += syllable->kana;
            rest.remove_prefix(syllable->romaji.size());
        } else {
            // Example "kz": neither "kz" nor "k" is in the table and k is not doubled, so the
            // whole conversion fails. A trailing lone consonant fails the same way.
            return std::nullopt;
        }
    }
    return kana;
}

} // namespace yomikura

/*
 * Checks romajiToKana against the spellings an input method accepts, running the one TEST_P once
 * for each RomajiCase in every instantiated suite. Each case pairs a romaji text with the kana
 * expected, or with std::nullopt when the text must be refused, and carries a reason that is
 * printed on failure. Hepburn, kunrei and keyboard spellings of a syllable are expected to give
 * the same kana. Characters that are not letters pass through unchanged. A single letter left
 * unconverted makes the whole result empty rather than partial.
 */
#include "search/RomajiToKana.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace yomikura;

namespace {

struct RomajiCase
{
    std::string_view romaji;
    // std::nullopt means romajiToKana must return no value for this romaji. An empty string_view
    // instead means the call must succeed with empty kana, as the first Spellings row does.
    std::optional<std::string_view> kana;
    std::string_view why;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name a parameter in
// failure output, so a failing row shows its romaji and reason.
void PrintTo(const RomajiCase& c, std::ostream* os)
{
    *os << c.romaji << " (" << c.why << ")";
}

class RomajiConversion : public ::testing::TestWithParam<RomajiCase>
{
};

TEST_P(RomajiConversion, ReadsAsAnInputMethodDoes)
{
    const RomajiCase& c = GetParam();
    const std::optional<std::string> kana = romajiToKana(c.romaji);
    // This is ASSERT and not EXPECT, so the test stops here when presence differs; the dereference
    // of c.kana below is reached only when both sides hold a value.
    ASSERT_EQ(kana.has_value(), c.kana.has_value()) << c.why << ": " << kana.value_or("(none)");
    if (kana) {
        EXPECT_EQ(*kana, *c.kana) << c.why;
    }
}

// The spellings of each syllable are listed side by side with the same kana, so a failing row
// names the spelling that broke. Capitals read as their small letters, ci and ce read as し and せ,
// and - becomes ー.
INSTANTIATE_TEST_SUITE_P(
    Spellings, RomajiConversion,
    ::testing::Values(
        RomajiCase{"", "", "empty text"}, RomajiCase{"aiueo", "あいうえお", "vowels"},
        RomajiCase{"basha", "ばしゃ", "Hepburn sha"}, RomajiCase{"basya", "ばしゃ", "kunrei sya"},
        RomajiCase{"chuumon", "ちゅうもん", "Hepburn chu, long vowel as typed"},
        RomajiCase{"tyuumon", "ちゅうもん", "kunrei tyu"},
        RomajiCase{"cyuumon", "ちゅうもん", "keyboard cyu"},
        RomajiCase{"chumon", "ちゅもん", "a long vowel typed short stays short"},
        RomajiCase{"tsuki", "つき", "Hepburn tsu"}, RomajiCase{"tuki", "つき", "kunrei tu"},
        RomajiCase{"fuji", "ふじ", "Hepburn fu and ji"}, RomajiCase{"huzi", "ふじ", "kunrei hu and zi"},
        RomajiCase{"shichi", "しち", "Hepburn shi, chi"}, RomajiCase{"siti", "しち", "kunrei si, ti"},
        RomajiCase{"jojo", "じょじょ", "jo"}, RomajiCase{"zyozyo", "じょじょ", "zyo"},
        RomajiCase{"jyojyo", "じょじょ", "keyboard jyo"}, RomajiCase{"kyakkyo", "きゃっきょ", "kya, kkyo"},
        RomajiCase{"ryunosuke", "りゅのすけ", "ryu"}, RomajiCase{"myaku", "みゃく", "mya"},
        RomajiCase{"hyaku", "ひゃく", "hya"}, RomajiCase{"wo", "を", "wo"},
        RomajiCase{"di du", "ぢ づ", "di and du; a space stays"}, RomajiCase{"fainaru", "ふぁいなる", "fa"},
        RomajiCase{"thi", "てぃ", "thi"}, RomajiCase{"vaiorin", "ゔぁいおりん", "va"},
        RomajiCase{"xtsu ltu xya la", "っ っ ゃ ぁ", "small kana"},
        RomajiCase{"ca ci cu ce co", "か し く せ こ", "c before a vowel"},
        RomajiCase{"ra-men", "らーめん", "- is the long vowel mark"},
        RomajiCase{"AKUTAGAWA", "あくたがわ", "capitals are read as small letters"}));

// n is read as ん before a consonant, at the end, or when doubled. A single n before a vowel or y
// starts a syllable instead. Traced, konnichiwa reads ko, then nn as ん, then ni. In konnnichiha,
// nn gives ん and the third n joins i.
INSTANTIATE_TEST_SUITE_P(
    SyllabicN, RomajiConversion,
    ::testing::Values(RomajiCase{"shinbun", "しんぶん", "n before a consonant"},
                      RomajiCase{"shinnbun", "しんぶん", "nn before a consonant"},
                      RomajiCase{"hon", "ほん", "n at the end"}, RomajiCase{"honn", "ほん", "nn at the end"},
                      RomajiCase{"shin'ichi", "しんいち", "n' before a vowel"},
                      RomajiCase{"shinichi", "しにち", "n before a vowel starts a syllable"},
                      RomajiCase{"konnichiwa", "こんにちわ", "nn before a vowel: ん and a syllable"},
                      RomajiCase{"konnnichiha", "こんにちは", "nnn: ん and a syllable"},
                      RomajiCase{"annai", "あんない", "annai"}, RomajiCase{"kinyoubi", "きにょうび", "ny"},
                      RomajiCase{"kin'youbi", "きんようび", "n'y"},
                      RomajiCase{"shimbun", "しんぶん", "m before b"},
                      RomajiCase{"sampo", "さんぽ", "m before p"}, RomajiCase{"n", "ん", "n alone"},
                      RomajiCase{"n-", "んー", "n before a non-letter"}));

// A consonant doubled before itself becomes っ once for each extra letter, so kkka gives っ, っ, then
// か. The apostrophe rows show that it only parts letters and produces no kana itself.
INSTANTIATE_TEST_SUITE_P(
    SmallTsu, RomajiConversion,
    ::testing::Values(RomajiCase{"gakkou", "がっこう", "kk"}, RomajiCase{"kitte", "きって", "tt"},
                      RomajiCase{"zasshi", "ざっし", "ssh"}, RomajiCase{"botchan", "ぼっちゃん", "tch"},
                      RomajiCase{"bocchan", "ぼっちゃん", "cch"}, RomajiCase{"happa", "はっぱ", "pp"},
                      RomajiCase{"mattsu", "まっつ", "tts"}, RomajiCase{"kkka", "っっか", "kkk"},
                      RomajiCase{"jun'ichiro", "じゅんいちろ", "an apostrophe parts n from the vowel"},
                      RomajiCase{"a'i", "あい", "an apostrophe elsewhere only parts"}));

INSTANTIATE_TEST_SUITE_P(OtherCharacters, RomajiConversion,
                         ::testing::Values(RomajiCase{"no1", "の1", "a digit stays"},
                                           RomajiCase{"ginga tetsudou", "ぎんが てつどう", "a space stays"},
                                           RomajiCase{"neko猫", "ねこ猫", "non-ASCII text stays"},
                                           RomajiCase{"(sakura)", "(さくら)", "punctuation stays"}));

// Every row here expects no value. One stray letter anywhere fails the whole conversion, as the x
// after the already converted kya- shows.
INSTANTIATE_TEST_SUITE_P(LeftoverLetters, RomajiConversion,
                         ::testing::Values(RomajiCase{"akutagawas", std::nullopt, "a trailing consonant"},
                                           RomajiCase{"k", std::nullopt, "a consonant alone"},
                                           RomajiCase{"kz", std::nullopt, "two consonants"},
                                           RomajiCase{"qa", std::nullopt, "q starts no syllable"},
                                           RomajiCase{"tsk", std::nullopt, "ts before a consonant"},
                                           RomajiCase{"ny", std::nullopt, "ny at the end"},
                                           RomajiCase{"kk", std::nullopt, "a doubled consonant at the end"},
                                           RomajiCase{"afterlife", std::nullopt, "an English word"},
                                           RomajiCase{"kya-x", std::nullopt,
                                                      "a leftover letter after kana"}));

} // namespace

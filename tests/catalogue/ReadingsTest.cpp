/*
 * Checks the hiragana-to-romaji and hiragana-to-katakana conversions, their append forms and the
 * romaji table Map. Each parameterised input goes through both conversions and both append forms,
 * which must add to a buffer without touching what it already holds. The remaining tests pin the
 * exact range that moves to katakana, how broken UTF-8 is treated, the letters romaji may contain
 * and the layout of Map.
 */
#include "catalogue/Readings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace yomikura;

namespace {

struct ReadingCase
{
    std::string_view input;
    std::string_view romaji;
    std::string_view katakana;
};

void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << c.input;
}

class ReadingExamples : public ::testing::TestWithParam<ReadingCase>
{
};

TEST_P(ReadingExamples, RomajiAndKatakanaAreExact)
{
    const ReadingCase& c = GetParam();
    EXPECT_EQ(HiraToRoma(c.input), c.romaji);
    EXPECT_EQ(HiraToKata(c.input), c.katakana);
}

TEST_P(ReadingExamples, AppendFormsAddToWhatIsThere)
{
    const ReadingCase& c = GetParam();
    std::string romaji = "x|";
    appendHiraToRoma(romaji, c.input);
    EXPECT_EQ(romaji, "x|" + std::string(c.romaji));
    std::string katakana = "x|";
    appendHiraToKata(katakana, c.input);
    EXPECT_EQ(katakana, "x|" + std::string(c.katakana));
}

// A small ya, yu or yo is spelled on its own (きゃ gives kiya). っ doubles the first letter of the
// next kana's romaji. ー and characters outside the table are dropped from romaji but kept as they
// are in katakana, and っ with nothing spellable after it adds nothing.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ReadingExamples,
    ::testing::Values(ReadingCase{"きゃっと", "kiyatto", "キャット"},
                      ReadingCase{"がっこう", "gakkou", "ガッコウ"},
                      ReadingCase{"とうきょう", "toukiyou", "トウキョウ"},
                      ReadingCase{"まっちゃ", "macchiya", "マッチャ"},
                      ReadingCase{"しんぶん", "shinbun", "シンブン"}, ReadingCase{"ん", "n", "ン"},
                      ReadingCase{"あっ", "a", "アッ"}, ReadingCase{"っっか", "kka", "ッッカ"},
                      ReadingCase{"っカ", "", "ッカ"}, ReadingCase{"らーめん", "ramen", "ラーメン"},
                      ReadingCase{"カタカナ", "", "カタカナ"}, ReadingCase{"ゔ", "", "ヴ"},
                      ReadingCase{"ABCあ", "a", "ABCア"}, ReadingCase{"", "", ""}));

// っ before ち gives cc, and before a vowel or ん it doubles that letter. A space is dropped from
// romaji. ゐ to ゖ have no romaji yet still move to katakana, while ゝゞゟ lie outside the moved range.
INSTANTIATE_TEST_SUITE_P(
    SmallTsuAndSpellings, ReadingExamples,
    ::testing::Values(
        ReadingCase{"っか", "kka", "ッカ"}, ReadingCase{"っち", "cchi", "ッチ"},
        ReadingCase{"っし", "sshi", "ッシ"}, ReadingCase{"っつ", "ttsu", "ッツ"},
        ReadingCase{"っあ", "aa", "ッア"}, ReadingCase{"っん", "nn", "ッン"}, ReadingCase{"っ", "", "ッ"},
        ReadingCase{"っ山", "", "ッ山"}, ReadingCase{"っー", "", "ッー"}, ReadingCase{"っa", "", "ッa"},
        ReadingCase{"っゔ", "", "ッヴ"}, ReadingCase{"をぢづ", "ojizu", "ヲヂヅ"},
        ReadingCase{"きゃきゅきょ", "kiyakiyukiyo", "キャキュキョ"},
        ReadingCase{"ぁぃぅぇぉ", "aiueo", "ァィゥェォ"},
        ReadingCase{"なつめ そうせき", "natsumesouseki", "ナツメ ソウセキ"},
        ReadingCase{"ゐゑゎゕゖ", "", "ヰヱヮヵヶ"}, ReadingCase{"ゝゞゟ", "", "ゝゞゟ"},
        // か followed by a separate combining voicing mark U+3099.
        ReadingCase{"か\u3099", "ka", "カ\u3099"}, ReadingCase{"\u309B\u309C", "", "\u309B\u309C"},
        ReadingCase{"吾輩は猫である", "hadearu", "吾輩ハ猫デアル"},
        ReadingCase{"Ｎｏ．１２３あ", "a", "Ｎｏ．１２３ア"}, ReadingCase{"😀あ𠮷", "a", "😀ア𠮷"}));

// The edges of the converted range: one code point outside it on either side
// stays, the first and the last inside it move by 0x60.
TEST(HiraToKata, ConvertsExactlyU3041ToU3096)
{
    EXPECT_EQ(HiraToKata("\u3040"), "\u3040");
    EXPECT_EQ(HiraToKata("\u3041"), "\u30A1");
    // U+305F and U+3060 both start E3 81, but their katakana are E3 82 BF and E3 83 80, so the
    // shift changes the middle byte as well as the last.
    EXPECT_EQ(HiraToKata("\u305F\u3060"), "\u30BF\u30C0");
    // Here the input itself crosses a middle byte: U+307F is E3 81 BF, U+3080 is E3 82 80.
    EXPECT_EQ(HiraToKata("\u307F\u3080"), "\u30DF\u30E0");
    EXPECT_EQ(HiraToKata("\u3096"), "\u30F6");
    EXPECT_EQ(HiraToKata("\u3097"), "\u3097");
    EXPECT_EQ(HiraToKata("\u30A1\u30FC"), "\u30A1\u30FC");
}

TEST(HiraToKata, EveryHiraganaOfTheRangeMovesByHexSixty)
{
    for (char32_t cp = 0x3041; cp <= 0x3096; ++cp) {
        // Encodes a code point from U+0800 to U+FFFF as three UTF-8 bytes, which covers the whole
        // range. For example, U+3041 gives E3 81 81 and U+30A1 gives E3 82 A1.
        const auto encode = [](char32_t c) {
            return std::string{static_cast<char>(0xE0 | (c >> 12)),
                               static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (c & 0x3F))};
        };
        // The ASCII neighbours show that only the kana's three bytes change; the failing code
        // point is printed in hex.
        EXPECT_EQ(HiraToKata("a" + encode(cp) + "b"), "a" + encode(cp + 0x60) + "b")
            << std::hex << static_cast<unsigned>(cp);
    }
}

TEST(HiraToKata, BrokenUtf8PassesThroughUnchanged)
{
    // A truncated あ, a stray continuation byte and a lone lead byte before a
    // whole あ: only the whole character is converted.
    EXPECT_EQ(HiraToKata("\xE3\x81"), "\xE3\x81");
    EXPECT_EQ(HiraToKata("\x82\xE3\xE3\x81\x82"), "\x82\xE3\xE3\x82\xA2");
    EXPECT_EQ(HiraToKata("\xE3\x81\xE3\x81\x82\xFF"), "\xE3\x81\xE3\x82\xA2\xFF");
}

TEST(HiraToRoma, BrokenUtf8IsDroppedAndTheRestStillSpelled)
{
    EXPECT_EQ(HiraToRoma("\xE3\x81"), "");
    EXPECT_EQ(HiraToRoma("\x82\xE3\xE3\x81\x8B\xFF"), "ka");
    // っ before a broken sequence has no kana to double.
    EXPECT_EQ(HiraToRoma("\xE3\x81\xA3\xE3\x81"), "");
}

TEST(HiraToRoma, EachMapEntryAloneGivesItsRomaji)
{
    // This includes っ, whose table romaji is empty, matching its empty result when it stands
    // alone.
    for (const RomajiEntry& entry : Map)
        EXPECT_EQ(HiraToRoma(entry.H), entry.R) << entry.H;
}

TEST(HiraToRoma, ResultIsLowerCaseAsciiLettersOnly)
{
    const std::string romaji =
        HiraToRoma("ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてで"
                   "とどなにぬねのはばぱひびぴふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろゎわ"
                   "ゐゑをんゔゕゖ ー、。・「」Aa1");
    // Keeps the loop below from passing on an empty result.
    ASSERT_FALSE(romaji.empty());
    for (const char c : romaji)
        EXPECT_TRUE(c >= 'a' && c <= 'z') << c;
}

TEST(RomajiMap, HasTheEightyEntriesInTheirOrder)
{
    ASSERT_EQ(Map.size(), 80u);
    EXPECT_EQ(Map[0].H, "あ");
    EXPECT_EQ(Map[0].R, "a");
    EXPECT_EQ(Map[11].R, "shi");
    EXPECT_EQ(Map[16].R, "chi");
    EXPECT_EQ(Map[17].R, "tsu");
    EXPECT_EQ(Map[44].H, "を");
    EXPECT_EQ(Map[44].R, "o");
    EXPECT_EQ(Map[45].H, "ん");
    EXPECT_EQ(Map[46].H, "ゃ");
    EXPECT_EQ(Map[49].H, "ぁ");
    EXPECT_EQ(Map[54].H, "っ");
    EXPECT_EQ(Map[54].R, "");
    EXPECT_EQ(Map[66].H, "ぢ");
    EXPECT_EQ(Map[66].R, "ji");
    EXPECT_EQ(Map[79].H, "ぽ");
    EXPECT_EQ(Map[79].R, "po");

    // Each kana appears once, and っ at index 54 is the only entry with empty romaji.
    std::set<std::string_view> kana;
    int emptyRomaji = 0;
    for (const RomajiEntry& entry : Map) {
        EXPECT_TRUE(kana.insert(entry.H).second) << entry.H << " twice";
        emptyRomaji += entry.R.empty() ? 1 : 0;
    }
    EXPECT_EQ(emptyRomaji, 1);
}

TEST(Readings, AppendFormsReuseTheCallersBuffer)
{
    std::string buffer;
    // 64 bytes exceed the 21 bytes of katakana plus the 14 of romaji, so appending never needs
    // more room and the storage pointer can stay put.
    buffer.reserve(64);
    const char* const storage = buffer.data();
    for (int i = 0; i < 3; ++i) {
        buffer.clear();
        appendHiraToKata(buffer, "なつめそうせき");
        appendHiraToRoma(buffer, "なつめそうせき");
    }
    EXPECT_EQ(buffer, "ナツメソウセキnatsumesouseki");
    EXPECT_EQ(buffer.data(), storage);
}

} // namespace

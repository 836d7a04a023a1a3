/*
 * Checks the ascii no-case prefix and suffix tests against a table of texts, and checks that
 * lowered changes the capitals A..Z and no other byte value.
 */
#include "base/AsciiText.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace yomikura;

namespace {

// One table row: the text, an affix given in lower case, and whether the text should start and end
// with it.
struct NoCaseCase
{
    std::string_view text;
    std::string_view lowerAffix;
    bool starts;
    bool ends;
};

class AsciiNoCase : public ::testing::TestWithParam<NoCaseCase>
{
};

TEST_P(AsciiNoCase, MatchesLettersOfEitherCaseAndNothingElse)
{
    const NoCaseCase& c = GetParam();
    EXPECT_EQ(ascii::startsWithNoCase(c.text, c.lowerAffix), c.starts);
    EXPECT_EQ(ascii::endsWithNoCase(c.text, c.lowerAffix), c.ends);
}

// Full-width letters must not match their ASCII affix. '@' in place of 'x' must not match. An
// empty affix matches an empty text at both ends.
INSTANTIATE_TEST_SUITE_P(
    Texts, AsciiNoCase,
    ::testing::Values(NoCaseCase{"HTTPS://x", "https://", true, false},
                      NoCaseCase{"work.ZIP", ".zip", false, true}, NoCaseCase{".Txt", ".txt", true, true},
                      NoCaseCase{"txt", ".txt", false, false}, NoCaseCase{"ＴＸＴ", "txt", false, false},
                      NoCaseCase{"x.t@t", ".txt", false, false}, NoCaseCase{"", "", true, true}));

TEST(AsciiLowered, ChangesOnlyTheCapitalLetters)
{
    // All 256 byte values are tried, high bytes included, so UTF-8 bytes must pass through
    // unchanged.
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        const char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : byte;
        EXPECT_EQ(ascii::lowered(byte), expected) << c;
    }
}

} // namespace

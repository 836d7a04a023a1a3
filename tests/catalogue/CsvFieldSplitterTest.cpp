/*
 * Runs CsvFieldSplitter over a table of single lines, then over a field cap, a cap that falls on a
 * quoted field, and a reused splitter. Each line lives in a std::string, and split gets a mutable
 * span over its bytes because quoted fields are rewritten in place.
 */
#include "catalogue/CsvFieldSplitter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace yomikura;

namespace {

struct SplitCase
{
    const char* name;
    std::string line;
    std::vector<std::string> fields;
};

// Lets GoogleTest print a failing case by its name instead of its raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the line by value so split may rewrite this copy, and turns the fields into owned strings
// while the line and splitter still exist. A cap of 1000 is far above any field count in the
// table, so no case is cut.
std::vector<std::string> splitAll(std::string line, std::size_t maxFields = 1000)
{
    CsvFieldSplitter splitter;
    const auto fields = splitter.split(std::span<char>(line.data(), line.size()), maxFields);
    return {fields.begin(), fields.end()};
}

class CsvFieldSplitterCases : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(CsvFieldSplitterCases, SplitsIntoFields)
{
    EXPECT_EQ(splitAll(GetParam().line), GetParam().fields);
}

// A quote opens a quoted field only as a field's first byte. Inside it a doubled quote becomes
// one, and an unclosed quote runs to the end of the line. Text after the closing quote, up to the
// next comma, is a field of its own. An empty line gives no fields, but a lone comma gives two.
const SplitCase kSplitCases[] = {
    {"EmptyLineHasNoFields", "", {}},
    {"OneField", "abc", {"abc"}},
    {"PlainFields", "a,b,c", {"a", "b", "c"}},
    {"EmptyFieldsBetweenCommas", "a,,b", {"a", "", "b"}},
    {"LeadingComma", ",a", {"", "a"}},
    {"LoneComma", ",", {"", ""}},
    {"TrailingCommaAddsEmptyField", "a,b,", {"a", "b", ""}},
    {"TwoTrailingCommas", "a,,", {"a", "", ""}},
    {"QuotesRemoved", "\"a\",\"b\"", {"a", "b"}},
    {"EmptyQuotedField", "\"\",x", {"", "x"}},
    {"CommaInsideQuotes", "\"a,b\",c", {"a,b", "c"}},
    {"DoubledQuoteIsOne", "\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
    {"OnlyADoubledQuote", "\"\"\"\"", {"\""}},
    {"DoubledQuoteThenComma", "\"a\"\",b\",c", {"a\",b", "c"}},
    {"TrailingCommaAfterQuotedField", "\"a\",", {"a", ""}},
    {"TextAfterClosingQuoteIsOwnField", "\"ab\"cd,ef", {"ab", "cd", "ef"}},
    {"SpaceAfterClosingQuoteIsOwnField", "\"ab\" ,c", {"ab", " ", "c"}},
    {"QuoteInTextAfterClosingQuoteIsOrdinary", "\"ab\"c\"d,e", {"ab", "c\"d", "e"}},
    {"UnterminatedQuoteRunsToEnd", "a,\"b,c", {"a", "b,c"}},
    {"UnterminatedQuoteFoldsDoubledQuotes", "\"b\"\"c", {"b\"c"}},
    {"LoneQuote", "\"", {""}},
    {"QuoteInsidePlainFieldIsOrdinary", "ab\"c,d\"", {"ab\"c", "d\""}},
    {"SpacesKept", " a , b ", {" a ", " b "}},
    {"SpaceBeforeQuoteMakesItOrdinary", " \"a,b\"", {" \"a", "b\""}},
    {"FullWidthSpacesKept", "\u3000夏目\u3000,\"\u3000漱石\"", {"\u3000夏目\u3000", "\u3000漱石"}},
    {"MultiByteText", "\"吾輩は猫である\",わがはいはねこである", {"吾輩は猫である", "わがはいはねこである"}},
};

INSTANTIATE_TEST_SUITE_P(Lines, CsvFieldSplitterCases, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvFieldSplitter, StopsAfterMaxFieldsAndLeavesTheRestUntouched)
{
    // Byte 9 is the comma before the fourth field. With a cap of two, splitting stops after
    // folding the second field's doubled quote.
    std::string line = "a,\"b\"\"\",c,\"d\"\"e\"";
    CsvFieldSplitter splitter;
    const auto fields = splitter.split(std::span<char>(line.data(), line.size()), 2);
    EXPECT_THAT(std::vector<std::string>(fields.begin(), fields.end()), ::testing::ElementsAre("a", "b\""));
    // The doubled quote of the fourth field is never folded.
    EXPECT_EQ(line.substr(9), ",\"d\"\"e\"");
}

TEST(CsvFieldSplitter, LastWantedFieldIsCutWholeEvenWithCommasInside)
{
    EXPECT_THAT(splitAll("x,\"a,b\",c", 2), ::testing::ElementsAre("x", "a,b"));
}

TEST(CsvFieldSplitter, ReusedSplitterForgetsTheEarlierLine)
{
    // The first line gives four fields and the second only one, so any field left over from the
    // earlier call would show up here.
    CsvFieldSplitter splitter;
    std::string first = "1,2,3,4";
    std::string second = "x";
    splitter.split(std::span<char>(first.data(), first.size()), 10);
    const auto fields = splitter.split(std::span<char>(second.data(), second.size()), 10);
    EXPECT_THAT(std::vector<std::string>(fields.begin(), fields.end()), ::testing::ElementsAre("x"));
}

} // namespace

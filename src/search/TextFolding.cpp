#include "search/TextFolding.h"

#include "base/AsciiText.h"
#include "base/Utf8.h"
#include "search/KanjiVariants.h"
#include "search/RomajiSpelling.h"

#include <array>

namespace yomikura {

namespace {

// Everything the folds change outside ASCII is encoded with a few lead
// bytes: U+3000..U+3FFF (the ideographic space, hiragana) as E3 xx xx,
// U+4000..U+9FFF (the kanji) as E4..E9 xx xx, U+F000..U+FFFF (the full-width
// and half-width forms, compatibility kanji) as EF xx xx and the kanji
// beyond U+FFFF as F0 xx xx xx; the romaji fold's marked vowels and
// combining marks lead with C3..C5 and CC. Other text is copied in runs.
constexpr unsigned char kLeadCjkSymbols = 0xE3;
constexpr unsigned char kFirstLeadKanji = 0xE4;
constexpr unsigned char kLastLeadKanji = 0xE9;
constexpr unsigned char kLeadForms = 0xEF;
constexpr unsigned char kLeadSupplementaryKanji = 0xF0;
constexpr unsigned char kLeadLatin1 = 0xC3;     // â ê î ô û and capitals
constexpr unsigned char kLeadLatinA = 0xC4;     // ā ē ī
constexpr unsigned char kLeadLatinAMore = 0xC5; // ō ū
constexpr unsigned char kLeadCombining = 0xCC;  // U+0300..U+033F

constexpr char32_t kIdeographicSpace = 0x3000;
constexpr char32_t kFirstHiragana = 0x3041; // ぁ
constexpr char32_t kLastHiragana = 0x3096;  // ゖ
constexpr char32_t kKatakanaOffset = 0x60;
constexpr char32_t kFirstFullWidthAscii = 0xFF01; // ！
constexpr char32_t kLastFullWidthAscii = 0xFF5E;  // ～
constexpr char32_t kFullWidthOffset = 0xFEE0;
constexpr char32_t kFirstHalfWidthKana = 0xFF61; // ｡
constexpr char32_t kLastHalfWidthKana = 0xFF9F;  // ﾟ
constexpr char32_t kVoicedMark = 0x3099;         // what ﾞ maps to
constexpr char32_t kSemiVoicedMark = 0x309A;     // what ﾟ maps to

// Unicode's compatibility mapping of U+FF61..U+FF9F.
constexpr std::array<char16_t, kLastHalfWidthKana - kFirstHalfWidthKana + 1> kHalfWidthKana = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x3099, 0x309A,
};

constexpr bool isHaRow(char32_t kana)
{
    return kana == 0x30CF || kana == 0x30D2 || kana == 0x30D5 || kana == 0x30D8 || kana == 0x30DB;
}

// The katakana that the kana and a voicing mark write together, or 0 when
// they do not join (the mark then stands on its own).
constexpr char32_t joinedKana(char32_t kana, char32_t mark)
{
    if (mark == kSemiVoicedMark)
        return isHaRow(kana) ? kana + 2 : 0;
    // カ..チ are every other code point, their voiced forms just above them.
    if ((kana >= 0x30AB && kana <= 0x30C1 && kana % 2 == 1) || kana == 0x30C4 || kana == 0x30C6 ||
        kana == 0x30C8 || isHaRow(kana))
        return kana + 1;
    switch (kana) {
    case 0x30A6: // ウ
        return 0x30F4;
    case 0x30EF: // ワ
        return 0x30F7;
    case 0x30F2: // ヲ
        return 0x30FA;
    default:
        return 0;
    }
}

// The bytes that start something a fold may change; every other byte is
// copied as it is.
using ByteSet = std::array<bool, 256>;

struct FoldRules
{
    bool dropSeparators;
    bool katakana;
    bool romaji;
};

constexpr ByteSet changeableBytes(FoldRules rules)
{
    ByteSet set{};
    for (int c = 'A'; c <= 'Z'; ++c)
        set[static_cast<std::size_t>(c)] = true;
    set[' '] = rules.dropSeparators;
    set['\''] = rules.dropSeparators;
    set['-'] = rules.romaji;
    set[kLeadCjkSymbols] = true;
    for (unsigned char lead = kFirstLeadKanji; lead <= kLastLeadKanji; ++lead)
        set[lead] = true;
    set[kLeadForms] = true;
    set[kLeadSupplementaryKanji] = true;
    set[kLeadLatin1] = rules.romaji;
    set[kLeadLatinA] = rules.romaji;
    set[kLeadLatinAMore] = rules.romaji;
    set[kLeadCombining] = rules.romaji;
    return set;
}

constexpr FoldRules rulesOf(Folding folding)
{
    return {folding != Folding::WidthAndCase, folding == Folding::SpacelessKatakana,
            folding == Folding::SpacelessRomaji};
}

constexpr std::array<ByteSet, 4> kChangeable = {
    changeableBytes(rulesOf(Folding::WidthAndCase)),
    changeableBytes(rulesOf(Folding::Spaceless)),
    changeableBytes(rulesOf(Folding::SpacelessKatakana)),
    changeableBytes(rulesOf(Folding::SpacelessRomaji)),
};

void appendAscii(std::string& out, char c, FoldRules rules)
{
    if ((c == ' ' || c == '\'') && rules.dropSeparators)
        return;
    if (c == '-' && rules.romaji)
        return;
    out.push_back(ascii::lowered(c));
}

// Folds the character of two or four bytes at pos, and returns the number
// of bytes read: a marked vowel becomes the plain one when reading romaji, a
// combining long vowel mark goes (the vowel it lengthens is dropped anyway),
// a kanji beyond U+FFFF becomes its common form.
std::size_t appendOtherCharacter(std::string& out, std::string_view text, std::size_t pos, FoldRules rules)
{
    const utf8::Decoded decoded = utf8::decode(text, pos);
    if (!decoded.valid) {
        out.push_back(text[pos]);
        return 1;
    }
    if (rules.romaji) {
        if (const char vowel = longVowelOf(decoded.codePoint)) {
            out.push_back(vowel);
            return decoded.length;
        }
        if (isCombiningLongVowelMark(decoded.codePoint))
            return decoded.length;
    }
    utf8::append(out, decoded.length == 4 ? commonKanjiForm(decoded.codePoint) : decoded.codePoint);
    return decoded.length;
}

// Folds the half-width kana at pos, with the voicing mark after it when the
// two join, and returns the number of bytes read.
std::size_t appendHalfWidthKana(std::string& out, std::string_view text, std::size_t pos, char32_t codePoint)
{
    const char32_t kana = kHalfWidthKana[codePoint - kFirstHalfWidthKana];
    const char32_t next = utf8::threeByteCodePointAt(text, pos + 3);
    if (next >= kFirstHalfWidthKana && next <= kLastHalfWidthKana) {
        const char32_t mark = kHalfWidthKana[next - kFirstHalfWidthKana];
        if (mark == kVoicedMark || mark == kSemiVoicedMark) {
            if (const char32_t joined = joinedKana(kana, mark)) {
                utf8::appendThreeByte(out, joined);
                return 6;
            }
        }
    }
    utf8::appendThreeByte(out, kana);
    return 3;
}

// Folds the character at pos, one that changeableBytes marks, and returns
// the number of bytes read.
std::size_t appendFoldedCharacter(std::string& out, std::string_view text, std::size_t pos, FoldRules rules)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        appendAscii(out, text[pos], rules);
        return 1;
    }
    if (lead != kLeadCjkSymbols && lead != kLeadForms && (lead < kFirstLeadKanji || lead > kLastLeadKanji))
        return appendOtherCharacter(out, text, pos, rules);
    const char32_t codePoint = utf8::threeByteCodePointAt(text, pos);
    if (codePoint == 0) {
        // Not a whole character: the byte stays, and what follows it is
        // looked at on its own.
        out.push_back(text[pos]);
        return 1;
    }
    if (codePoint == kIdeographicSpace) {
        appendAscii(out, ' ', rules);
    } else if (rules.katakana && codePoint >= kFirstHiragana && codePoint <= kLastHiragana) {
        utf8::appendThreeByte(out, codePoint + kKatakanaOffset);
    } else if (codePoint >= kFirstFullWidthAscii && codePoint <= kLastFullWidthAscii) {
        appendAscii(out, static_cast<char>(codePoint - kFullWidthOffset), rules);
    } else if (codePoint >= kFirstHalfWidthKana && codePoint <= kLastHalfWidthKana) {
        return appendHalfWidthKana(out, text, pos, codePoint);
    } else {
        utf8::appendThreeByte(out, commonKanjiForm(codePoint));
    }
    return 3;
}

constexpr std::string_view kIdeographicSpaceUtf8 = "\xE3\x80\x80";

} // namespace

void appendFolded(std::string& out, std::string_view text, Folding folding)
{
    const FoldRules rules = rulesOf(folding);
    const ByteSet& changeable = kChangeable[static_cast<std::size_t>(folding)];
    const std::size_t start = out.size();
    out.reserve(out.size() + text.size()); // no fold makes a text longer
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t runEnd = pos;
        while (runEnd < text.size() && !changeable[static_cast<unsigned char>(text[runEnd])])
            ++runEnd;
        out.append(text.data() + pos, runEnd - pos);
        if (runEnd == text.size())
            break;
        pos = runEnd + appendFoldedCharacter(out, text, runEnd, rules);
    }
    if (rules.romaji)
        foldRomajiSpelling(out, start);
}

std::string folded(std::string_view text, Folding folding)
{
    std::string out;
    appendFolded(out, text, folding);
    return out;
}

std::string_view trimSpaces(std::string_view text)
{
    for (;;) {
        if (text.starts_with(' '))
            text.remove_prefix(1);
        else if (text.starts_with(kIdeographicSpaceUtf8))
            text.remove_prefix(kIdeographicSpaceUtf8.size());
        else if (text.ends_with(' '))
            text.remove_suffix(1);
        else if (text.ends_with(kIdeographicSpaceUtf8))
            text.remove_suffix(kIdeographicSpaceUtf8.size());
        else
            return text;
    }
}

} // namespace yomikura

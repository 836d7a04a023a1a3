#pragma once

#include <algorithm>
#include <string_view>

namespace yomikura::ascii {

// Case of the letters A..Z and a..z only, the same in every locale: file
// name extensions, address schemes and romaji are compared this way.

constexpr char lowered(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether text starts with prefix, which is given in lower case.
constexpr bool startsWithNoCase(std::string_view text, std::string_view prefix) noexcept
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char wanted, char got) { return wanted == lowered(got); });
}

// Whether text ends with suffix, which is given in lower case.
constexpr bool endsWithNoCase(std::string_view text, std::string_view suffix) noexcept
{
    return text.size() >= suffix.size() && startsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace yomikura::ascii

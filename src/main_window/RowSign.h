#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <string>

// What a grid row tells at a glance about its work in the reader's library.
enum class RowSign : std::uint8_t
{
    None,
    Stored,
    Updated,
};

// Signs by work number (the No column), so a sign follows its work through
// every sort and list; works without a sign are absent.
using WorkSigns = std::map<std::string, RowSign, std::less<>>;

// The sign's words, for its tooltip and for screen readers; empty for none.
inline QString rowSignText(RowSign sign)
{
    switch (sign) {
    case RowSign::Stored:
        return QStringLiteral("格納済み");
    case RowSign::Updated:
        return QStringLiteral("更新あり");
    case RowSign::None:
        break;
    }
    return {};
}

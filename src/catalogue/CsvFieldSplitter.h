#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace yomikura {

// Cuts one line of the catalogue file into comma-separated fields.
//
// A field that begins with a double quote runs to its closing quote; the
// quotes are dropped, a doubled quote inside stands for one and commas inside
// belong to the field. Without a closing quote it runs to the end of the line.
// Text between a closing quote and the next comma is a field of its own. A
// quote anywhere else is an ordinary character, nothing is trimmed, and a
// comma at the end of the line adds one more, empty field. An empty line has
// no fields at all.
//
// The line is taken as writable memory: doubled quotes are folded in place
// (the text only gets shorter), and the fields are views into it, valid while
// the line's memory is and until the next split. Nothing is allocated per
// line once the field list has grown to its working size.
class CsvFieldSplitter
{
public:
    // Stops after `maxFields` fields: the rest of the line is never looked
    // at. Fewer fields come back only when the line has fewer.
    std::span<const std::string_view> split(std::span<char> line, std::size_t maxFields);

private:
    std::vector<std::string_view> m_fields;
};

} // namespace yomikura

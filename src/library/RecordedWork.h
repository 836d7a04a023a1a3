#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace yomikura {

// One stored work as the library's record knows it.
struct RecordedWork
{
    // The catalogue's 作品ID and author: one 作品ID can stand in the
    // catalogue for two people (a translator listed beside the author), and
    // each of them files the work under their own folder.
    std::string no{};
    std::string author{};
    std::string title{};
    std::string subtitle{};
    // The archive address the text came from; empty when unknown, as for a
    // text that was stored before the record existed.
    std::string archive{};
    // The catalogue's 最終更新日 when the text was stored or adopted.
    std::string updated{};
    // Relative to the library folder, with "/" between components. One text
    // is recorded for one work only.
    std::string path{};
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::string sha256{};
    // When the text was stored or adopted, as UTC in ISO 8601.
    std::string storedAt{};

    bool operator==(const RecordedWork&) const = default;
};

// What tells one work from another in the record and in the grids.
inline std::string workKey(std::string_view no, std::string_view author)
{
    std::string key;
    key.reserve(no.size() + 1 + author.size());
    key.append(no).push_back('\x1f');
    key.append(author);
    return key;
}

} // namespace yomikura

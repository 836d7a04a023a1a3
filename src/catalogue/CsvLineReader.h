#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <vector>

namespace yomikura {

// Reads a text file line by line through one reused buffer, so a file of any
// size costs no more memory than its longest line and one chunk.
//
// Lines end with CR LF, LF or CR; a line break after the last line does not
// make an empty line. A UTF-8 byte-order mark at the start is not part of the
// first line.
class CsvLineReader
{
public:
    static constexpr std::size_t kDefaultChunkSize = 256 * 1024;

    // Throws std::runtime_error if the file cannot be opened or read.
    explicit CsvLineReader(const std::filesystem::path& file, std::size_t chunkSize = kDefaultChunkSize);

    // The next line without its line break, or nothing at the end of the
    // file. The line's memory may be changed by the caller and stays valid
    // until the next call. Throws std::runtime_error if reading fails.
    std::optional<std::span<char>> nextLine();

    std::size_t fileSize() const noexcept { return m_fileSize; }

private:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    std::size_t findLineBreak();
    bool readMore();
    void moveUnreadToFront();
    void skipByteOrderMark();
    void skipLfAfterCr();
    std::span<char> takeLine(std::size_t breakPos);

    std::filesystem::path m_path;
    std::ifstream m_file;
    std::size_t m_fileSize = 0;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0; // first byte not yet handed out
    std::size_t m_end = 0;   // end of the bytes read so far
    std::size_t m_lfPos = kNotFound;
    std::size_t m_lfSearchedUpTo = 0; // no LF in [m_begin, this) when m_lfPos is unset
    bool m_endOfFile = false;
    bool m_pendingCr = false; // the last line ended with a CR at the end of the buffer
};

} // namespace yomikura

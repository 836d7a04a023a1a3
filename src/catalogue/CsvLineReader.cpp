#include "catalogue/CsvLineReader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace yomikura {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::runtime_error readError(const std::filesystem::path& file)
{
    return std::runtime_error("作家別作品一覧ファイルを読み込めません: " + file.string());
}

} // namespace

CsvLineReader::CsvLineReader(const std::filesystem::path& file, std::size_t chunkSize)
    : m_path(file)
    , m_file(file, std::ios::binary)
    , m_buffer(std::max<std::size_t>(chunkSize, 1))
{
    if (!m_file.is_open())
        throw readError(m_path);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    m_fileSize = error ? 0 : static_cast<std::size_t>(size);
    skipByteOrderMark();
}

std::optional<std::span<char>> CsvLineReader::nextLine()
{
    if (m_pendingCr)
        skipLfAfterCr();
    for (;;) {
        const std::size_t breakPos = findLineBreak();
        if (breakPos != kNotFound)
            return takeLine(breakPos);
        if (!readMore())
            break;
    }
    if (m_begin == m_end)
        return std::nullopt;
    // The last line, without a line break after it.
    const std::span<char> line(m_buffer.data() + m_begin, m_end - m_begin);
    m_begin = m_end;
    return line;
}

// Finds the first CR or LF of the unread bytes. Both searches use memchr;
// the LF search remembers how far it got, so a file whose lines end with a
// bare CR is not searched to the end of the buffer for every line.
std::size_t CsvLineReader::findLineBreak()
{
    if (m_lfPos == kNotFound || m_lfPos < m_begin) {
        const std::size_t from = std::max(m_begin, m_lfSearchedUpTo);
        const void* lf = std::memchr(m_buffer.data() + from, kLf, m_end - from);
        if (lf) {
            m_lfPos = static_cast<std::size_t>(static_cast<const char*>(lf) - m_buffer.data());
        } else {
            m_lfPos = kNotFound;
            m_lfSearchedUpTo = m_end;
        }
    }
    const std::size_t crLimit = m_lfPos == kNotFound ? m_end : m_lfPos;
    const void* cr = std::memchr(m_buffer.data() + m_begin, kCr, crLimit - m_begin);
    if (cr)
        return static_cast<std::size_t>(static_cast<const char*>(cr) - m_buffer.data());
    return m_lfPos;
}

std::span<char> CsvLineReader::takeLine(std::size_t breakPos)
{
    const std::span<char> line(m_buffer.data() + m_begin, breakPos - m_begin);
    m_begin = breakPos + 1;
    if (m_buffer[breakPos] == kCr) {
        if (m_begin < m_end) {
            if (m_buffer[m_begin] == kLf)
                ++m_begin;
        } else {
            // Whether an LF follows is only known after the next read, which
            // must not move this line's bytes before the caller is done.
            m_pendingCr = true;
        }
    }
    return line;
}

void CsvLineReader::skipLfAfterCr()
{
    m_pendingCr = false;
    if (m_begin == m_end && !readMore())
        return;
    if (m_buffer[m_begin] == kLf)
        ++m_begin;
}

// Reads the next chunk behind the unread bytes. Returns false at the end of
// the file.
bool CsvLineReader::readMore()
{
    if (m_endOfFile)
        return false;
    moveUnreadToFront();
    if (m_end == m_buffer.size()) // a line longer than the buffer
        m_buffer.resize(m_buffer.size() * 2);
    m_file.read(m_buffer.data() + m_end, static_cast<std::streamsize>(m_buffer.size() - m_end));
    if (m_file.bad())
        throw readError(m_path);
    const auto count = static_cast<std::size_t>(m_file.gcount());
    m_end += count;
    if (count == 0 || m_file.eof())
        m_endOfFile = true;
    return count > 0;
}

void CsvLineReader::moveUnreadToFront()
{
    if (m_begin == 0)
        return;
    const std::size_t unread = m_end - m_begin;
    if (unread > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, unread);
    m_lfPos = m_lfPos == kNotFound || m_lfPos < m_begin ? kNotFound : m_lfPos - m_begin;
    m_lfSearchedUpTo = m_lfSearchedUpTo > m_begin ? m_lfSearchedUpTo - m_begin : 0;
    m_end = unread;
    m_begin = 0;
}

void CsvLineReader::skipByteOrderMark()
{
    while (m_end < kByteOrderMark.size() && readMore()) {
    }
    const std::string_view start(m_buffer.data(), std::min(m_end, kByteOrderMark.size()));
    if (start == kByteOrderMark)
        m_begin = kByteOrderMark.size();
}

} // namespace yomikura

/*
 * Inflates a deflated member in one call into a buffer kept across calls, and returns a view of it
 * only when the output fills exactly the declared size and its CRC-32 matches; otherwise it
 * returns nothing.
 */
#include "net/WholeInflater.h"

#include <libdeflate.h>
#include <new>

namespace yomikura {

void WholeInflater::Deleter::operator()(libdeflate_decompressor* decompressor) const noexcept
{
    libdeflate_free_decompressor(decompressor);
}

WholeInflater::WholeInflater()
    : m_decompressor(libdeflate_alloc_decompressor())
{
    if (!m_decompressor)
        throw std::bad_alloc();
}

WholeInflater::~WholeInflater() = default;

std::optional<std::span<const char>> WholeInflater::inflate(std::span<const char> deflated,
                                                            std::size_t declaredSize, std::uint32_t crc)
{
    // The buffer only grows, so later smaller members reuse its memory; bytes past declaredSize
    // are stale and never returned.
    if (m_output.size() < declaredSize)
        m_output.resize(declaredSize);
    // Without a place for the actual size, anything but exactly the declared
    // size fails.
    if (libdeflate_deflate_decompress(m_decompressor.get(), deflated.data(), deflated.size(), m_output.data(),
                                      declaredSize, nullptr) != LIBDEFLATE_SUCCESS)
        return std::nullopt;
    const std::span<const char> bytes(m_output.data(), declaredSize);
    // Starting from 0 checksums these bytes alone.
    if (libdeflate_crc32(0, bytes.data(), bytes.size()) != crc)
        return std::nullopt;
    return bytes;
}

} // namespace yomikura

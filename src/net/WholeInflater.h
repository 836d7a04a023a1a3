#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct libdeflate_decompressor;

namespace yomikura {

// Inflates a deflated ZIP member in one call with libdeflate, several times
// faster than zlib's streaming inflate, into a buffer of the size the
// archive declares. The buffer is kept for the next member.
class WholeInflater
{
public:
    WholeInflater();
    ~WholeInflater();
    WholeInflater(const WholeInflater&) = delete;
    WholeInflater& operator=(const WholeInflater&) = delete;

    // The member's bytes, valid until the next call, when it inflates to
    // exactly the declared size with the declared CRC. Nothing otherwise: a
    // member that is damaged or lies about its size is left to the streaming
    // inflate, which then says what is wrong with it, as it always has.
    std::optional<std::span<const char>> inflate(std::span<const char> deflated, std::size_t declaredSize,
                                                 std::uint32_t crc);

private:
    struct Deleter
    {
        void operator()(libdeflate_decompressor* decompressor) const noexcept;
    };

    std::unique_ptr<libdeflate_decompressor, Deleter> m_decompressor;
    std::vector<char> m_output;
};

} // namespace yomikura

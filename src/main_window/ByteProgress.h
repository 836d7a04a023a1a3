#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

// The bytes of a transfer so far and its announced total, written by the
// transferring thread and read by the window's at each tick.
class ByteProgress
{
public:
    void report(std::uint64_t received, std::optional<std::uint64_t> total)
    {
        m_received = received;
        m_total = total.value_or(0);
    }

    std::uint64_t received() const noexcept { return m_received; }
    // 0 while the size is unknown.
    std::uint64_t total() const noexcept { return m_total; }

private:
    std::atomic<std::uint64_t> m_received = 0;
    std::atomic<std::uint64_t> m_total = 0;
};

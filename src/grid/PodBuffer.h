#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace yomikura {

// A growable array of trivially copyable values kept in malloc'd memory.
// Growing goes through realloc, which the C library can satisfy for large
// blocks by remapping pages instead of copying and touching them again; for
// the catalogue's tens of megabytes that is the difference that matters.
template<typename T>
class PodBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer& other) { append(other.data(), other.size()); }
    PodBuffer(PodBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    PodBuffer& operator=(PodBuffer other) noexcept
    {
        swap(other);
        return *this;
    }
    ~PodBuffer() { std::free(m_data); }

    void swap(PodBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    T* data() noexcept { return m_data; }
    const T* data() const noexcept { return m_data; }
    std::size_t size() const noexcept { return m_size; }
    std::size_t capacity() const noexcept { return m_capacity; }
    T& operator[](std::size_t i) noexcept { return m_data[i]; }
    const T& operator[](std::size_t i) const noexcept { return m_data[i]; }

    void reserve(std::size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        void* grown = std::realloc(m_data, capacity * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<T*>(grown);
        m_capacity = capacity;
    }

    // New elements are zero-filled.
    void resize(std::size_t size)
    {
        if (size > m_size) {
            makeRoomFor(size - m_size);
            std::memset(static_cast<void*>(m_data + m_size), 0, (size - m_size) * sizeof(T));
        }
        m_size = size;
    }

    void append(const T* values, std::size_t count)
    {
        if (count == 0)
            return;
        makeRoomFor(count);
        std::memcpy(static_cast<void*>(m_data + m_size), values, count * sizeof(T));
        m_size += count;
    }

    void makeRoomFor(std::size_t count)
    {
        const std::size_t needed = m_size + count;
        if (needed > m_capacity)
            reserve(std::max(needed, std::max<std::size_t>(m_capacity * 2, 64)));
    }

private:
    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace yomikura

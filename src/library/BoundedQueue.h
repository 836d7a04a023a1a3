#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace yomikura {

// Carries items from one thread to another, in order. The giving side may run
// ahead of the taking side while the items it has given weigh no more than a
// budget together; an item counts until the taker asks for the next one, so
// the one being worked on counts too. An item heavier than the budget passes
// alone.
template<typename T>
class BoundedQueue
{
public:
    explicit BoundedQueue(std::size_t budget)
        : m_budget(budget)
    {
    }

    // Waits until the item fits. False when the queue was closed, or stop was
    // requested, before that: the item is then dropped.
    bool give(T item, std::size_t weight, std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        const bool fits = m_changed.wait(lock, stop, [&] {
            return m_closed || m_held == 0 || weight <= m_budget - std::min(m_held, m_budget);
        });
        if (!fits || m_closed)
            return false;
        m_held += weight;
        m_items.push_back({std::move(item), weight});
        m_changed.notify_all();
        return true;
    }

    // The next item, once there is one; nothing once the queue is closed and
    // empty. Whatever was taken before no longer counts.
    std::optional<T> take()
    {
        std::unique_lock lock(m_mutex);
        m_held -= std::exchange(m_takenWeight, 0);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_items.empty() || m_closed; });
        if (m_items.empty())
            return std::nullopt;
        Entry entry = std::move(m_items.front());
        m_items.pop_front();
        m_takenWeight = entry.weight;
        return std::move(entry.item);
    }

    // No more items: the giver has given its last, or the taker takes no more.
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

private:
    struct Entry
    {
        T item;
        std::size_t weight;
    };

    const std::size_t m_budget;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Entry> m_items;
    std::size_t m_held = 0;        // given and not yet done with
    std::size_t m_takenWeight = 0; // of the item the taker works on
    bool m_closed = false;
};

} // namespace yomikura

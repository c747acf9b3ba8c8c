#pragma once
// A list of event handlers of a report or band, run in the order they were added. A list cannot be
// assigned, so a layout that adds its own handler never drops the one its base added.

#include <functional>
#include <vector>

namespace report {

template <class... Args> class Handlers {
public:
    using Handler = std::function<void(Args...)>;

    Handlers() = default;
    Handlers(const Handlers&) = delete;
    Handlers& operator=(const Handlers&) = delete;

    Handlers& operator+=(Handler handler) {
        if (handler)
            m_handlers.push_back(std::move(handler));
        return *this;
    }
    // Runs every handler; an exception stops the rest and reaches the caller.
    void operator()(Args... args) const {
        // By index and on a copy: a handler may add another one while it runs.
        for (std::size_t i = 0; i < m_handlers.size(); ++i) {
            const Handler handler = m_handlers[i];
            handler(args...);
        }
    }
    bool Empty() const { return m_handlers.empty(); }

private:
    std::vector<Handler> m_handlers;
};

} // namespace report

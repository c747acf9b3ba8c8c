#pragma once
// Events that compose. Every handler added to an event runs, in the order it was added: a base
// form adds its handlers in its constructor, before its heir's constructor adds the screen's, so
// the base's run first. An event cannot be assigned, so no handler is ever replaced by accident;
// a handler leaves through the handle its addition returned.
//
//   ds.BeforePost += [](db::DataSet& q) { ... };
//   core::EventHandle h = field.OnChange += handler;
//   h.Remove();
//
// An exception thrown by a handler (a refusal, the silent abort) ends the run and reaches
// whoever raised the event. Handlers may add and remove handlers while the event runs: one added
// runs from the next raise on, one removed runs no more.

#include <QtGlobal>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

namespace detail {

// The handlers of one event, shared with the handles that can remove them.
class EventList {
public:
    virtual ~EventList() = default;
    virtual void remove(quint64 id) = 0;
};

} // namespace detail

// Removes one handler from its event. Copyable; removing twice, or after the event is gone, does
// nothing.
class EventHandle {
public:
    EventHandle() = default;
    void Remove() {
        if (auto list = m_list.lock())
            list->remove(m_id);
        m_list.reset();
    }

private:
    template <class> friend class Event;
    EventHandle(std::weak_ptr<detail::EventList> list, quint64 id)
        : m_list(std::move(list))
        , m_id(id) {}
    std::weak_ptr<detail::EventList> m_list;
    quint64 m_id = 0;
};

// A handle that removes its handler when it is destroyed or replaced: for a receiver that may
// live shorter than the event it listens to.
class ScopedEventHandle {
public:
    ScopedEventHandle() = default;
    ScopedEventHandle(EventHandle handle)
        : m_handle(std::move(handle)) {}
    ~ScopedEventHandle() { m_handle.Remove(); }
    ScopedEventHandle(const ScopedEventHandle&) = delete;
    ScopedEventHandle& operator=(const ScopedEventHandle&) = delete;
    ScopedEventHandle(ScopedEventHandle&& other) noexcept
        : m_handle(std::exchange(other.m_handle, {})) {}
    ScopedEventHandle& operator=(ScopedEventHandle&& other) noexcept {
        if (this != &other) {
            m_handle.Remove();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    void Remove() { m_handle.Remove(); }

private:
    EventHandle m_handle;
};

template <class Signature> class Event;

// Handlers returning void all run. Handlers returning bool give a verdict: the event accepts when
// every handler accepts, and the first refusal ends the run.
template <class R, class... Args> class Event<R(Args...)> {
    static_assert(std::is_void_v<R> || std::is_same_v<R, bool>, "handlers return void or a verdict");

public:
    using Handler = std::function<R(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds a handler after the ones already there. An empty handler is not added.
    EventHandle operator+=(Handler handler) {
        if (!handler)
            return {};
        if (!m_state)
            m_state = std::make_shared<State>();
        const quint64 id = m_state->nextId++;
        m_state->entries.push_back(std::make_unique<Slot>(Slot{id, std::move(handler)}));
        ++m_state->live;
        return EventHandle(m_state, id);
    }

    bool IsEmpty() const { return !m_state || m_state->live == 0; }
    explicit operator bool() const { return !IsEmpty(); }

    // Runs every handler in order.
    void operator()(Args... args) const requires std::is_void_v<R> {
        walk([&](const Handler& h) {
            h(args...);
            return true;
        });
    }

    // True when every handler accepts (also when there is none).
    bool Accepts(Args... args) const requires std::is_same_v<R, bool> {
        return walk([&](const Handler& h) { return h(args...); });
    }

private:
    struct Slot {
        quint64 id; // 0 once removed during a run
        Handler handler;
    };

    struct State : detail::EventList {
        // Slots are stable in memory: a handler added during a run may grow the vector.
        std::vector<std::unique_ptr<Slot>> entries;
        quint64 nextId = 1;
        int live = 0;
        int running = 0;
        bool removedWhileRunning = false;

        void remove(quint64 id) override {
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if ((*it)->id != id)
                    continue;
                --live;
                // A running handler (possibly the one removing itself) must outlive its call.
                if (running) {
                    (*it)->id = 0;
                    removedWhileRunning = true;
                } else {
                    entries.erase(it);
                }
                return;
            }
        }
        void compact() {
            if (!std::exchange(removedWhileRunning, false))
                return;
            std::erase_if(entries, [](const std::unique_ptr<Slot>& s) { return s->id == 0; });
        }
    };

    // Calls each live handler until one returns false; returns whether none did.
    template <class Call> bool walk(Call&& call) const {
        if (IsEmpty())
            return true;
        // Kept alive for the run: a handler may destroy the object that owns the event.
        const std::shared_ptr<State> state = m_state;
        struct Running {
            State& s;
            explicit Running(State& st)
                : s(st) {
                ++s.running;
            }
            ~Running() {
                if (--s.running == 0)
                    s.compact();
            }
        } running(*state);
        const size_t count = state->entries.size(); // handlers added by this run wait for the next
        for (size_t i = 0; i < count; ++i) {
            const Slot* slot = state->entries[i].get();
            if (slot->id != 0 && !call(slot->handler))
                return false;
        }
        return true;
    }

    std::shared_ptr<State> m_state;
};

} // namespace core

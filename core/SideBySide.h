// Two pieces of work at once: the first on a thread of its own, the second
// on the calling thread.
#pragma once

#include <exception>
#include <thread>

namespace pellwin {

// Runs first() on a new thread when `apart`, else before second(), and
// second() on this thread; returns when both are done, passing on the
// exception of either (the second's when both throw).
template <class First, class Second>
void RunSideBySide(bool apart, First first, Second second) {
    if (!apart) {
        first();
        second();
        return;
    }
    std::exception_ptr failure;
    std::thread other([&] {
        try {
            first();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    try {
        second();
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace pellwin

#ifndef XOB_PROCESS_STATE_H
#define XOB_PROCESS_STATE_H

#include <mutex>
#include <utility>

// The rule for state that our libraries keep from one call to the next (the
// last value of a variable and what was made from it, an inflater kept for
// the next image): it is process-wide, never per thread. A thread_local object
// with a destructor has the runtime run that destructor when the thread ends,
// and keeps its library mapped after dlclose until then (for the main thread:
// until exit), so a host could never unload us. A trivially destructible
// thread_local (a char array, a pointer, an enum) leaves nothing to run: that
// is how what an interface promises per thread is kept, such as the last load
// error. A library that is entered by one thread at a time (the image
// utilities) keeps such state in plain statics; a host library, which any
// thread may call, in an XOBProcessState.
//
// Define each XOBProcessState as a static of a source file, at namespace scope
// or in a function that is not inline: a static of an inline function or of a
// template is a unique symbol, which pins its library as well.

// A process-wide state while its lock is held; empty after a TryLock that
// found the lock held. Only the pointer is kept, so `T` may be incomplete.
template <class T>
class XOBLockedState {
public:
    XOBLockedState() noexcept = default;
    XOBLockedState(std::unique_lock<std::mutex> lock, T* state) noexcept
        : mLock(std::move(lock)), mState(mLock.owns_lock() ? state : nullptr) {}

    explicit operator bool() const noexcept { return mState != nullptr; }
    T& operator*() const noexcept { return *mState; }
    T* operator->() const noexcept { return mState; }

private:
    std::unique_lock<std::mutex> mLock;
    T* mState = nullptr;
};

// One `T`, shared by every thread under one lock.
template <class T>
class XOBProcessState {
public:
    // Waits until no other call holds the state.
    XOBLockedState<T> Lock() { return {std::unique_lock<std::mutex>(mMutex), &mState}; }

    // The state, or an empty handle at once when another call holds it: for
    // state that a call can do without, making its own instead. Never asked
    // for again on a thread that holds it.
    XOBLockedState<T> TryLock() noexcept {
        return {std::unique_lock<std::mutex>(mMutex, std::try_to_lock), &mState};
    }

private:
    std::mutex mMutex;
    T mState{};
};

#endif

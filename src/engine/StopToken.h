#pragma once
// The stop of one file in work. The engine thread stops it (the user's Stop); the worker that
// converts the file asks stopped() between its steps and leaves as soon as it is set, and keeps
// the picture it works on in hold(), so that a stop that comes while vips computes kills that
// computation (vips' kill flag, which vips checks as it computes each part of a picture, and on
// the picture a writer is writing).
//
// vips clears the kill flag of a picture once it has seen it, and a killed computation may fail
// silently inside a cache (black rows, no error): stopped() is therefore what decides, never the
// outcome of a vips call. Thread-safe.

#include "imaging/Image.h"

#include <vips/vips8>

#include <atomic>
#include <mutex>

namespace engine {

class StopToken {
public:
    StopToken() = default;
    ~StopToken();
    StopToken(const StopToken&) = delete;
    StopToken& operator=(const StopToken&) = delete;

    // Any thread; once stopped, a token stays stopped.
    void stop();
    bool stopped() const { return stopped_.load(); }

    // The worker: the picture now in work (the latest step's result). A picture held after the
    // stop is killed at once. Keeps a reference until the next hold() or release().
    void hold(const vips::VImage& image);
    void hold(const imaging::Image& image) { hold(image.pixels()); }
    // The worker, when the file is done: the held picture is let go, with its kill flag cleared,
    // so nothing that shares it later (vips' operation cache) meets a stale kill.
    void release();

private:
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    vips::VImage held_;
};

// Lets the held picture go when a file's work ends, on every path.
class ReleaseHeld {
public:
    explicit ReleaseHeld(StopToken* token) : token_(token) {}
    ~ReleaseHeld() {
        if (token_) token_->release();
    }
    ReleaseHeld(const ReleaseHeld&) = delete;
    ReleaseHeld& operator=(const ReleaseHeld&) = delete;

private:
    StopToken* token_;
};

// Whether the file's work should go on: false once token (may be null) is stopped. With a
// picture, it becomes the one held first.
bool goOn(StopToken* token);
bool goOn(StopToken* token, const imaging::Image& current);

} // namespace engine

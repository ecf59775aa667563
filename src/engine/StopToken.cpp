/*
 * Keeps vips' kill flag in step with the one picture held, under a mutex, so a stop racing with a
 * change of picture still reaches the new one.
 */
#include "engine/StopToken.h"

namespace engine {

StopToken::~StopToken() {
    release();
}

void StopToken::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (VipsImage* im = held_.get_image()) vips_image_set_kill(im, TRUE);
}

void StopToken::hold(const vips::VImage& image) {
    std::lock_guard lock(mutex_);
    if (held_.get_image() == image.get_image()) return;
    // Must come before held_ is replaced, which drops this token's reference to the old picture.
    if (VipsImage* before = held_.get_image()) vips_image_set_kill(before, FALSE);
    held_ = image;
    if (stopped_ && held_.get_image()) vips_image_set_kill(held_.get_image(), TRUE);
}

void StopToken::release() {
    std::lock_guard lock(mutex_);
    if (VipsImage* im = held_.get_image()) vips_image_set_kill(im, FALSE);
    held_ = vips::VImage();
}

bool goOn(StopToken* token) {
    return !token || !token->stopped();
}

bool goOn(StopToken* token, const imaging::Image& current) {
    if (!token) return true;
    token->hold(current);
    return !token->stopped();
}

} // namespace engine

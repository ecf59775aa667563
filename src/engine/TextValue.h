#pragma once
// Numbers typed as text, as the settings hold them.

#include "platform/Numbers.h"

namespace engine {
using platform::Val;
// A Double made a whole number by dropping its fraction (safe for NaN and huge values).
inline int whole(double v) { return platform::toInt32(v); }
} // namespace engine

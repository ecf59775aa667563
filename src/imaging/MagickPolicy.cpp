#include "imaging/Init.h"

namespace imaging::detail {
void initImageMagickPolicy() {}
} // namespace imaging::detail

#include "imaging/Init.h"

#include <exiv2/exiv2.hpp>

namespace imaging::detail {
void initExiv2() { Exiv2::XmpParser::initialize(); }
} // namespace imaging::detail

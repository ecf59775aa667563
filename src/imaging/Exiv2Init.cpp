#include "imaging/Init.h"

#include <exiv2/exiv2.hpp>

namespace imaging::detail {
void initExiv2() {
    Exiv2::XmpParser::initialize();
    // Failures reach us as exceptions and become messages; exiv2's own warnings on stderr about
    // odd but readable files would only be noise in a batch.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
}
} // namespace imaging::detail

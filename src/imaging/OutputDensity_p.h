#pragma once
// Internal: the density an output file states, from its property dictionary.

#include "platform/Dictionary.h"

namespace imaging::detail {

struct OutputDensity {
    double x = 72.0; // pixels per inch
    double y = 72.0;
};

// From the top-level DPI keys, else the TIFF, JFIF or PNG group; 72 when none says.
OutputDensity outputDensity(const platform::Dictionary* props);

} // namespace imaging::detail

#include "imaging/Init.h"

#include <Magick++.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace imaging::detail {

namespace {

namespace fs = std::filesystem;

// Used only when the policy file is missing from an installation: ImageMagick then still refuses
// every coder but ours instead of falling back to its permissive defaults.
constexpr const char* kFallbackPolicy =
    "<policymap>"
    "<policy domain=\"coder\" rights=\"none\" pattern=\"*\"/>"
    "<policy domain=\"coder\" rights=\"read|write\" pattern=\"{BMP,BMP2,BMP3,TGA,PICT,PCT,PSD}\"/>"
    "<policy domain=\"coder\" rights=\"read\" pattern=\"{ICO,CUR}\"/>"
    "<policy domain=\"delegate\" rights=\"none\" pattern=\"*\"/>"
    "<policy domain=\"path\" rights=\"none\" pattern=\"@*\"/>"
    "</policymap>";

fs::path executablePath() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

// The folder holding policy.xml: beside the program (installed or build tree), else the source
// tree's resources.
fs::path policyFolder() {
    std::error_code ec;
    const fs::path exeDir = executablePath().parent_path();
    if (!exeDir.empty()) {
        for (const fs::path& candidate :
             {exeDir / "resources" / "imagemagick", exeDir / ".." / "resources" / "imagemagick"}) {
            if (fs::is_regular_file(candidate / "policy.xml", ec)) return fs::canonical(candidate, ec);
        }
    }
#ifdef VANTRELL_RESOURCES_DIR
    const fs::path source = fs::path(VANTRELL_RESOURCES_DIR) / "imagemagick";
    if (fs::is_regular_file(source / "policy.xml", ec)) return source;
#endif
    return {};
}

} // namespace

void initImageMagickPolicy() {
    const fs::path folder = policyFolder();
    // ImageMagick reads MAGICK_CONFIGURE_PATH once, when it initialises; vips' own ImageMagick
    // loader shares the library, so this has to happen before vips starts.
    if (!folder.empty()) setenv("MAGICK_CONFIGURE_PATH", folder.c_str(), 1);
    const fs::path exe = executablePath();
    Magick::InitializeMagick(exe.empty() ? nullptr : exe.c_str());
    if (folder.empty()) {
        MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
        MagickCore::SetMagickSecurityPolicy(kFallbackPolicy, exception);
        MagickCore::DestroyExceptionInfo(exception);
    }
}

} // namespace imaging::detail

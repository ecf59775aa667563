#include "imaging/Image.h"
#include "imaging/ImageSource.h"
#include "imaging/Init.h"

#include <QtGlobal>

#include <atomic>
#include <mutex>

namespace imaging {

namespace {

// Tiles vips filled with black because their decoder failed (see decodeFaults()).
std::atomic<quint64> blackedTiles{0};

// vips says so only in a warning, which still goes where warnings go.
void countBlackedTiles(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (message && g_str_has_prefix(message, "error in tile")) ++blackedTiles;
    g_log_default_handler(domain, level, message, nullptr);
}

// vips sizes the line caches of streamed decodes from its tile height (128 lines, so 768 lines of
// the full-width picture at one thread). The engine streams one picture per core: 32-line tiles
// keep that cache a quarter the size. Results do not change; vips only cuts its work differently.
// The setting is reachable only through vips' own option parser.
void setStripHeight() {
    GOptionContext* context = g_option_context_new(nullptr);
    GOptionGroup* group = g_option_group_new("vips", "", "", nullptr, nullptr);
    vips_add_option_entries(group);
    g_option_context_set_main_group(context, group);
    char arg0[] = "vantrell", arg1[] = "--vips-tile-height=32";
    char* args[] = {arg0, arg1, nullptr};
    char** argv = args;
    int argc = 2;
    g_option_context_parse(context, &argc, &argv, nullptr);
    g_option_context_free(context);
}

} // namespace

void ensureVips() {
    static std::once_flag once;
    std::call_once(once, [] {
        detail::initImageMagickPolicy();
        detail::initExiv2();
        if (VIPS_INIT("vantrell")) vips_error_exit("cannot start vips");
        // The engine and the tests run many small images one after another: keep vips' operation
        // cache small so memory follows the batch, not its history.
        vips_cache_set_max(100);
        setStripHeight();
        g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, countBlackedTiles, nullptr);
    });
}

quint64 decodeFaults() {
    return blackedTiles.load();
}

} // namespace imaging

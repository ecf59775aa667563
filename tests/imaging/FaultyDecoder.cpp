// A decoder helper whose decoder misbehaves on the files that ask for it: a PNM file with the
// comment "# vantrell-test: FAULT" right after its magic number. Faults:
//   crash, crash-on-pixels  - the decoder aborts (for the header and pixels, or the pixels only)
//   hang, hang-on-pixels    - the decoder never returns
//   runaway                 - the decoder takes memory until it gets no more (stops at 8 GiB)
// Everything else is decoded as the real helper does.

#include "imaging/isolation/Isolation_p.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

QByteArray faultOf(const QByteArray& path) {
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = f.read(200);
    const QByteArray tag("# vantrell-test: ");
    const qsizetype at = head.indexOf(tag);
    if (at < 0) return {};
    const qsizetype end = head.indexOf('\n', at);
    return head.mid(at + tag.size(), end < 0 ? -1 : end - at - tag.size()).trimmed();
}

void runAway() {
    std::vector<void*> held;
    for (int i = 0; i < 128; ++i) { // 128 x 64 MiB
        void* p = std::malloc(size_t(64) << 20);
        if (!p) std::abort(); // what a decoder does when it gets no memory
        std::memset(p, 0x5a, size_t(64) << 20);
        held.push_back(p);
    }
    for (void* p : held)
        std::free(p); // no limit stopped it: the decode goes on and the test sees that
}

} // namespace

int main(int argc, char** argv) {
    imaging::detail::HelperHooks hooks;
    hooks.beforeOpen = [](const QByteArray& path, bool pixels) {
        const QByteArray fault = faultOf(path);
        if (fault == "crash" || (fault == "crash-on-pixels" && pixels)) std::abort();
        if (fault == "hang" || (fault == "hang-on-pixels" && pixels))
            for (;;)
                ::pause();
        if (fault == "runaway") runAway();
    };
    return imaging::detail::decoderHelperMain(argc, argv, hooks);
}

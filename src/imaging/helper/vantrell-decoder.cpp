// The decoder helper: decodes the images of formats whose decoders the program keeps at arm's
// length (see imaging/DecoderIsolation.h). Started by the program, never by hand.

#include "imaging/isolation/Isolation_p.h"

int main(int argc, char** argv) {
    return imaging::detail::decoderHelperMain(argc, argv);
}

/*
 * Hands control to StartUp::_Main, whose return value becomes the exit code.
 */
#include "app/StartUp.h"

int main(int argc, char** argv) {
    return StartUp::_Main(argc, argv);
}

// Entry point: until the window exists, the program tells what it is.
#include <cstdio>
#include <cstring>

#include "BuildInfo.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("packwright %s\n", PW_VERSION_STRING);
            return 0;
        }
    }
    std::printf(
        "Usage: packwright [-i:INPUT[|INPUT...]] [-o:OUTPUT[|OUTPUT...]] [-1] [-npy|-npn] [-run] "
        "[-c]\n"
        "Turns MPEG program streams (VOB, VRO, MPG, DAT) into clean MPEG program-stream files.\n");
    return 0;
}

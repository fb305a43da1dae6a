// Stands in for packwright.exe in the installer's test until the Windows
// build makes the program: answers --version as the program does.
#include <cstdio>
#include <cstring>

#include "BuildInfo.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("packwright %s\n", PW_VERSION_STRING);
        return 0;
    }
    return 2;
}

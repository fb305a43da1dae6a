// The packwright executable.
#include "app/Entry.h"

int main(int argc, char** argv) {
    return PackwrightMain(argc, argv);
}

// The packwright executable.
#include "app/CommandLine.h"
#include "app/Entry.h"
#include "platform/os/Console.h"

int main(int argc, char** argv) {
    // Started from a console, a window program speaks there too.
    os::console::AttachToParent();
    return PackwrightMain(ProgramArguments(argc, argv));
}

// The entry point of the vokrec-gui module.
#include "GuiCommands.h"

#include "Devices.h"
#include "Record.h"
#include "Studio.h"

#include <cstring>

// Exported with default visibility so that the loader's dlsym finds it by its unmangled name. An
// unknown command returns 2, the exit code the help texts give for bad arguments.
extern "C" __attribute__((visibility("default"))) int VokrecGuiCommand(const char* command,
                                                                       int argc, char** argv) {
    if (std::strcmp(command, "record") == 0) return RunRecord(argc, argv);
    if (std::strcmp(command, "devices") == 0) return RunDevices(argc, argv);
    if (std::strcmp(command, "studio") == 0) return RunStudio(argc, argv);
    return 2;
}

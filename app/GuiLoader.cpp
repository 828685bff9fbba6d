// Loads the vokrec-gui module for `vokrec record` and `vokrec devices`.
#include "GuiCommands.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {
constexpr const char* kModule = "vokrec-gui.so";

// The folder of the running program, with a trailing '/'.
std::string ProgramFolder() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, size_t(n));
    return path.substr(0, path.rfind('/') + 1);
}
} // namespace

int RunGuiCommand(const char* command, int argc, char** argv) {
    const std::string folder = ProgramFolder();
    // Beside the program in a build tree; where it is installed otherwise.
    const std::string candidates[] = {folder + kModule,
                                      folder + VOK_GUI_MODULE_FROM_BIN + "/" + kModule};
    std::string problems;
    for (const std::string& path : candidates) {
        if (::access(path.c_str(), F_OK) != 0) continue;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto* run = module ? reinterpret_cast<VokrecGuiCommandFn>(::dlsym(module, kVokrecGuiEntry))
                           : nullptr;
        if (run) return run(command, argc, argv);
        problems += std::string("\n  ") + ::dlerror();
    }
    if (problems.empty()) problems = "\n  not found at " + candidates[1];
    std::fprintf(stderr, "vokrec %s: cannot load the recording module %s:%s\n", command, kModule,
                 problems.c_str());
    return 2;
}

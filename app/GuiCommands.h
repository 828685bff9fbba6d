// The commands of vokrec that need the window and sound libraries (`record`,
// `devices`). They are built into a module of their own, which vokrec loads
// only when one of them runs, so that the other commands start without Qt or
// PortAudio.
#pragma once

// The module's entry point: runs command ("record" or "devices") on the words
// after it and returns the process exit code.
extern "C" int VokrecGuiCommand(const char* command, int argc, char** argv);
using VokrecGuiCommandFn = int (*)(const char* command, int argc, char** argv);
inline constexpr const char* kVokrecGuiEntry = "VokrecGuiCommand";

// In vokrec: loads the module (next to the program in a build tree, else from
// the library folder it is installed in) and runs command there. When the
// module cannot be loaded it says so on stderr and returns 2.
int RunGuiCommand(const char* command, int argc, char** argv);

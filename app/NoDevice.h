// What `vokrec record` adds when there is no sound capture device: how to
// record from a raw file through the file-fed test devices instead.
#pragma once
#include <string>

// The explanation, naming the installed test-device configuration and sample
// (VOK_DATA_DIR); in a build that is not installed, those of the source tree.
std::string NoDeviceHelp();

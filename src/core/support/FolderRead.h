// Reading a file the program keeps in a recording folder (the manifest, a lock
// file's neighbours): opened relative to the folder's descriptor, each
// component without following a symbolic link, never blocking on a FIFO or a
// device, accepted only when it is a regular file no larger than a cap. A
// link, FIFO, device or oversized file is refused with a reason and left as it
// is, so nothing is read from where the user did not choose.
#pragma once
#include "base/Export.h"

#include <cstddef>
#include <string>

// Largest manifest or script the program reads whole.
constexpr size_t kFolderReadCap = size_t(64) << 20;

// Reads folder/name (name relative, no "..") into text. 0 when read; ENOENT
// when it does not exist; else an errno value (ELOOP for a symbolic link,
// EINVAL for a FIFO, device or folder, EFBIG above cap, ...) with a
// one-line reason in why ("is a symbolic link") when why is given. folder
// itself may be reached through a link: the user named it.
VOK_API int ReadFolderFile(const std::string& folder, const std::string& name, size_t cap,
                           std::string& text, std::string* why = nullptr);

// Opens folder/name as ReadFolderFile reads it, for reading in parts: the
// descriptor of a regular file, or -1 with the errno value in err and a
// one-line reason in why.
VOK_API int OpenFolderFile(const std::string& folder, const std::string& name, int& err,
                           std::string* why = nullptr);

// Reads a file the user named (a link the user named is followed), never
// blocking on a FIFO or a device: accepted only when it is a regular file no
// larger than cap. 0 when read; else an errno value with a one-line reason in
// why, as ReadFolderFile gives them.
VOK_API int ReadChosenFile(const std::string& path, size_t cap, std::string& text,
                           std::string* why = nullptr);

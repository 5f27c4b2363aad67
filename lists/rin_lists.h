#pragma once
// RIN list files (one RIN per line) and focus files (a named bitmap of
// RINs 0 to 65535).

#include <string>

#include "paf/records.h"
#include "core/context.h"

namespace trevol {

inline constexpr std::size_t kFocusNameLength = 41;
inline constexpr std::size_t kFocusFileLength = 8233;

// Appends one line for the RIN (" 143 " CR LF) and closes the file again.
void appendRinToList(FileSystem& files, const std::string& name, Rin rin);

// Asks for the focus file's name, picks the file name with the stem
// "IFOCUS", writes the empty focus file, announces it, and makes it the
// run's list file name.
void createFocusFile(SessionContext& context);

// Sets the RIN's bit in the named focus file, every other byte unchanged.
void markFocusRin(FileSystem& files, const std::string& name, Rin rin);

}  // namespace trevol

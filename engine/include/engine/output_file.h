// Writing an output file (a replay, a report, a screenshot) whole or not at all. The bytes go
// into a temporary file created exclusively (O_EXCL) beside the destination, which is then
// renamed over it, so a reader never sees half a file and nothing existing is opened for writing.
// Only a regular file or a new name is replaced: a symbolic link, a folder, a FIFO, a device or
// a socket at the destination is refused with the reason, and left as it was.
#pragma once
#include <string>
#include <string_view>

namespace eng {

// Writes content to path; makeFolders creates missing parent folders first. False with the
// reason in why (the temporary file is removed).
bool WriteOutputFile(const std::string& path, std::string_view content, std::string& why, bool makeFolders = false);

}  // namespace eng

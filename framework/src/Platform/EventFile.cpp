/*
 * Appends analytics lines to one file in the engine's data directory, opening and closing it on
 * each call so no handle is kept between events.
 */
#include "framework/Platform/EventFile.h"

#include <filesystem>
#include <fstream>

#include "engine/kvstore.h"
#include "engine/log.h"

namespace Orvane::Platform {

std::string EventFile::Path() { return (std::filesystem::path(eng::KvStore::DataDir()) / FileName).string(); }

bool EventFile::AppendLine(const std::string& json) {
  const std::string path = Path();
  std::error_code ec;
  // The error code overload keeps this from throwing; a folder that could not be made shows up as
  // a failed open below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (out) out << json << '\n';
  // Flushing before the test pushes buffered text out, so a failed write is seen here and not lost
  // in the destructor.
  out.flush();
  if (!out) {
    eng::Log::Error("Analytics events could not be written to " + path);
    return false;
  }
  return true;
}

}  // namespace Orvane::Platform

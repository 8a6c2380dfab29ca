/*
 * Replaces a file in one step: the content goes to a temporary file in the same folder, is flushed
 * to disk, and is then renamed over the destination. Readers see the old content or the complete
 * new one, not a partial write. Failures return false with the reason in why, and the temporary
 * file is unlinked.
 */
#include "engine/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace eng {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Empty when path may be replaced (a regular file or nothing), otherwise the reason.
std::string Replaceable(const std::string& path) {
  struct stat st {};
  // lstat looks at a link itself rather than its target, so links are refused too. A path that
  // doesn't exist is fine.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : path + ": " + std::strerror(errno);
  if (S_ISREG(st.st_mode)) return {};
  return path + " is " + KindOf(st.st_mode) + ", not a regular file: refused, it is left as it is";
}

}  // namespace

bool WriteOutputFile(const std::string& path, std::string_view content, std::string& why, bool makeFolders) {
  namespace fs = std::filesystem;
  if (path.empty() || path.back() == '/') {
    why = "'" + path + "' names no file";
    return false;
  }
  if (makeFolders) {
    std::error_code ec;
    if (fs::path parent = fs::path(path).parent_path(); !parent.empty() && !fs::is_directory(parent, ec)) {
      fs::create_directories(parent, ec);
      if (ec) {
        why = "cannot make the folder " + parent.string() + ": " + ec.message();
        return false;
      }
    }
  }
  // On success this also empties why.
  if (why = Replaceable(path); !why.empty()) return false;
  // A name of its own beside the destination (same folder, so the rename is atomic).
  const std::string stem = path + ".tmp-" + std::to_string(::getpid()) + "-";
  std::string temp;
  int fd = -1;
  for (int n = 0; n < 100 && fd < 0; ++n) {
    temp = stem + std::to_string(n);
    // O_EXCL refuses an existing name, so a leftover file is never overwritten; the loop then
    // tries the next number. Other errors end it at once.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    why = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  // Callers build the message before the call, so errno is read before close and unlink can change
  // it.
  auto fail = [&](const std::string& what) {
    why = what;
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  // write may accept only part: if 4 of 10 bytes go out, the next call starts at byte 4. An
  // interrupted call is repeated.
  for (size_t done = 0; done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write " + path + ": " + std::strerror(n < 0 ? errno : ENOSPC));
    done += static_cast<size_t>(n);
  }
  // Flushing must come before the rename, or a crash could leave the final name on incomplete
  // data.
  if (::fsync(fd) != 0) return fail("cannot write " + path + ": " + std::strerror(errno));
  // Doesn't use fail, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    why = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // Looked at again: what came in its place meanwhile is not replaced either.
  if (why = Replaceable(path); !why.empty()) {
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    why = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace eng

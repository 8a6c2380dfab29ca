#include "engine/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng::instance_lock {
namespace {

struct Held {
  int fd = -1;
  std::string dir;
};
Held& H() {
  static Held h;
  return h;
}

// Whether this process could write the store of dir: the folder takes new files, or the store
// (in WAL mode: save.db with its -wal and -shm) is all there and writable. The effective ids
// decide, as the open would; root passes the modes.
bool StoreWritable(const std::string& dir) {
  auto writable = [](const std::string& path, int how) {
    return ::faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0;
  };
  if (writable(dir, W_OK | X_OK)) return true;
  const std::string db = dir + "/save.db";
  return writable(db, W_OK) && writable(db + "-wal", W_OK) && writable(db + "-shm", W_OK);
}

}  // namespace

LockState Take(const std::string& dir, std::string* why) {
  auto& h = H();
  if (h.fd >= 0 && h.dir == dir) return LockState::Held;
  Release();
  const std::string file = dir + "/instance.lock";
  auto say = [&](const std::string& text) {
    if (why) *why = text;
  };
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int err = errno;
    if (!StoreWritable(dir)) {
      say("nothing in " + dir + " can be written (" + file + ": " + std::strerror(err) + ")");
      return LockState::ReadOnly;
    }
    say("cannot take the instance lock " + file + ": " + std::strerror(err) +
        "; the store there could be written, so a second game could overwrite it");
    return LockState::Blocked;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      say("another process holds " + file);
      return LockState::Busy;
    }
    say("the file system of " + dir + " takes no lock (" + std::strerror(err) +
        "): two games on this folder would overwrite each other");
    return LockState::NoLocks;
  }
  h.fd = fd;
  h.dir = dir;
  return LockState::Held;
}

void Release() {
  auto& h = H();
  if (h.fd < 0) return;
  ::close(h.fd);  // closing the only descriptor drops the flock
  h.fd = -1;
  h.dir.clear();
}

const std::string& HeldFolder() { return H().dir; }

}  // namespace eng::instance_lock

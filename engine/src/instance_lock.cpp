#include "engine/instance_lock.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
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

#ifdef __EMSCRIPTEN__
// Under node the file system takes no flock (emscripten's is a no-op): the lock is the file
// instance.lock.owner, made exclusively, holding the owner's process id; one whose process has
// gone is stale and is taken over. 0: held; 1: another live process holds it; 2: it cannot be
// made (errno's text in the log). On a page (no node) the page itself lets one tab play: 0.
EM_JS(int, ringmerge_node_lock, (const char* file), {
  if (typeof ENVIRONMENT_IS_NODE == 'undefined' || !ENVIRONMENT_IS_NODE) return 0;
  var fs = require('fs');
  var path = UTF8ToString(file) + '.owner';
  for (var attempt = 0; attempt < 2; ++attempt) {
    try {
      var fd = fs.openSync(path, 'wx');
      fs.writeSync(fd, String(process.pid));
      fs.closeSync(fd);
      process.on(
          'exit', function() {
            try {
              if (fs.readFileSync(path, 'utf8') == String(process.pid)) fs.unlinkSync(path);
            } catch (e) {}
          });
      return 0;
    } catch (e) {
      if (e.code != 'EEXIST') return 2;
    }
    var pid = 0;
    try {
      pid = parseInt(fs.readFileSync(path, 'utf8'), 10);
    } catch (e) {}
    if (pid == process.pid) return 0;
    var alive = false;
    try {
      if (pid > 0) {
        process.kill(pid, 0);
        alive = true;
      }
    } catch (e) {
      alive = e.code == 'EPERM';
    }
    if (alive) return 1;
    try {
      fs.unlinkSync(path);  // a stale owner: its process has gone
    } catch (e) {}
  }
  return 1;
});
// Lets go of it (when it is this process's).
EM_JS(void, ringmerge_node_unlock, (const char* file), {
  if (typeof ENVIRONMENT_IS_NODE == 'undefined' || !ENVIRONMENT_IS_NODE) return;
  var fs = require('fs');
  var path = UTF8ToString(file) + '.owner';
  try {
    if (fs.readFileSync(path, 'utf8') == String(process.pid)) fs.unlinkSync(path);
  } catch (e) {}
});
#endif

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
#ifdef __EMSCRIPTEN__
  if (const int node = ringmerge_node_lock(file.c_str()); node != 0) {
    ::close(fd);
    say(node == 1 ? "another process holds " + file : "cannot take the instance lock " + file + ".owner");
    return node == 1 ? LockState::Busy : LockState::Blocked;
  }
#endif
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
#ifdef __EMSCRIPTEN__
  ringmerge_node_unlock((h.dir + "/instance.lock").c_str());
#endif
  ::close(h.fd);  // closing the only descriptor drops the flock
  h.fd = -1;
  h.dir.clear();
}

const std::string& HeldFolder() { return H().dir; }

}  // namespace eng::instance_lock

// The data folder's instance lock: one process at a time writes a data folder. This module is
// the whole of it, so that a platform without POSIX file locks (the browser build) can give the
// lock its own form behind the same two calls.
//
// On POSIX it is a flock on an open descriptor of DIR/instance.lock, so the kernel drops it when
// its process ends, however it ends. What happens when the lock file cannot be used:
// - another process holds the flock: Busy;
// - the file cannot be opened or made (a folder or a dangling link in its place, an immutable
//   file, a file of another owner) while the store in the folder could still be written: Blocked,
//   since a second game could then write it too;
// - nothing in the folder can be written (a read-only folder or file system, a folder that
//   cannot be made): ReadOnly, the game plays and its store says that nothing is saved;
// - the file system takes no flock (ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL: some network file
//   systems): NoLocks, the game plays without a lock and the log says that two games on this
//   folder would overwrite each other.
#pragma once
#include <string>

namespace eng {

enum class LockState {
  Held,      // this process holds the folder's lock
  Busy,      // another process holds it
  Blocked,   // the lock file cannot be used, yet the store could be written
  ReadOnly,  // nothing in the folder can be written: nothing to guard
  NoLocks,   // the file system takes no lock: played unguarded
};

// True when the game may go on in the folder: it holds the lock, or there is nothing to lock.
inline bool LockAllowsPlay(LockState s) { return s != LockState::Busy && s != LockState::Blocked; }

namespace instance_lock {
// Takes the lock of folder dir for this process (one folder at a time: a lock held on another
// folder is let go first). *why says what stands in the way for every state but Held.
LockState Take(const std::string& dir, std::string* why);
void Release();
const std::string& HeldFolder();  // the folder whose lock this process holds, "" when none
}  // namespace instance_lock

}  // namespace eng

// The key-value save library: a durable typed store in one SQLite file.
//
// Value types: bool, 32-bit int, float, double and int array. Keys are exact, case-sensitive
// byte strings; keys and values always go through bound parameters. Every Save outside a Batch is its own
// transaction and is durable once it returns (WAL journal, synchronous FULL; docs/save-store.md
// says what that guarantees). Bad input never crashes and nothing here throws: a value read with
// another type than it was stored with yields the caller's default (and an error line); an
// unreadable or corrupt file (not a database, damaged pages, another schema) is moved aside next
// to itself as "<file>.corrupt-YYYYMMDD-HHMMSS" together with its -wal/-shm files (the new name
// logged) and a fresh store is started. A file that cannot be opened at all (folder missing and
// not creatable, I/O error) leaves a store that lives in memory for this run (persistent() false).
// A failing write (disk full, read-only, locked) returns false; the first of a run of failures
// logs an error line, the write that succeeds again a warning (see problem()).
//
// Main thread only; one KvStore object per file and process is the normal case, but several
// objects (or processes) on one file see each other's committed writes.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/instance_lock.h"

namespace eng {

// The type a value was stored with; each key keeps its type until it is saved with another.
enum class KvType { Bool, Int, Float, Double, IntArray };
const char* KvTypeName(KvType t);                               // "bool", "int", "float", "double", "int[]"
std::optional<KvType> KvTypeFromName(const std::string& name);  // inverse of KvTypeName; nullopt otherwise

// One stored value; the alternative's index matches KvType.
using KvValue = std::variant<bool, int, float, double, std::vector<int>>;
KvType KvTypeOf(const KvValue& v);  // the KvType of the held alternative

// One row of the store, as listed by KvStore::All.
struct KvEntry {
  std::string key;
  KvType type;
  KvValue value;
};

// One message of a store's outbox (KvStore::Hold), in the order held.
struct KvHeld {
  long long seq;
  std::string message;
};

class KvStore {
 public:
  // Opens (or creates, with its folder) the store at path; recovers from a corrupt file as
  // described above. Never fails: see persistent().
  explicit KvStore(std::string path);
  ~KvStore();  // closes the file; every saved value is already on disk
  KvStore(const KvStore&) = delete;
  KvStore& operator=(const KvStore&) = delete;

  // Stores v under key, replacing any earlier value of any type. True once the value is
  // durable; false (and an error line) when the write failed, the earlier value then stays.
  bool SaveBool(const std::string& key, bool v);
  bool SaveInt(const std::string& key, int v);
  bool SaveFloat(const std::string& key, float v);  // NaN is kept as a quiet NaN
  bool SaveDouble(const std::string& key, double v);
  bool SaveIntArray(const std::string& key, const std::vector<int>& v);
  bool Save(const std::string& key, const KvValue& v);  // the typed Save for v's alternative

  // The value stored under key, or def when the key is absent (silently) or holds another type
  // or an unreadable value (with an error line). Loading never stores anything.
  bool LoadBool(const std::string& key, bool def) const;
  int LoadInt(const std::string& key, int def) const;
  float LoadFloat(const std::string& key, float def) const;
  double LoadDouble(const std::string& key, double def) const;
  std::vector<int> LoadIntArray(const std::string& key, const std::vector<int>& def) const;

  bool Exists(const std::string& key) const;                   // true when key holds a value of any type
  std::optional<KvType> TypeOf(const std::string& key) const;  // the stored type; nullopt when absent
  bool Delete(const std::string& key);               // removes key (absent: nothing to do); false on a failed write
  bool DeleteAll();                                  // removes every key; false on a failed write
  std::vector<KvEntry> All() const;                  // every readable entry, ordered by key bytes
  const std::string& path() const { return path_; }  // the file this store was opened on
  bool persistent() const;  // false when the file could not be opened: values then last for this run only
  // Why progress is not reaching the disk now, in a few words without the path ("" when it
  // is): the file could not be opened, or
  // the last write failed (the disk is full, read-only, failing). The first failed write logs an
  // error line, the first write that works after it a warning; later failures are only counted.
  std::string problem() const;
  long long failedWrites() const;  // writes that failed since the store was opened
  bool writesFailing() const;      // the last write failed

  // A batch: every Save and Delete made on this store while the scope is open lands in one
  // transaction (BEGIN IMMEDIATE ... COMMIT): all of them or none, one fsync. Commit() makes
  // them durable and returns true; a failed write inside the scope, a failed COMMIT, or leaving
  // the scope without Commit() rolls every one of them back (the rollback is logged). Saves
  // inside a batch return true once staged; Commit() tells whether they reached the disk.
  // A batch opened while another is open on the same store joins it: only the outermost
  // Commit() commits, and an inner failure or missing Commit() makes the outer one roll back.
  class Batch {
   public:
    explicit Batch(KvStore& store, std::string what = "batch");
    ~Batch();  // rolls back when Commit() was not reached
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    bool Commit();
    bool active() const { return active_; }  // false once committed or rolled back (or BEGIN failed)

   private:
    KvStore& store_;
    std::string what_;
    bool outer_ = false;
    bool active_ = false;
  };
  bool inBatch() const;  // true while a Batch is open on this store

  // Runs f once the open batch has committed (after the outermost Commit() succeeded, in the
  // order added, with no batch open any more); a batch that rolls back drops it. Outside a batch
  // f runs at once.
  void AfterCommit(std::function<void()> f);

  // The outbox: messages that belong to the writes they are held with and are delivered
  // elsewhere once those writes are durable. It is a table of its own beside the keys (All(),
  // DeleteAll() and the key lookups never see it). Hold inside a batch stages the message in that
  // transaction: held exactly when the batch commits. Returns the message's sequence number
  // (increasing), 0 when the write failed (inside a batch the batch then rolls back).
  long long Hold(const std::string& message);
  std::vector<KvHeld> Held() const;  // every held message, oldest first
  bool Release(long long seq);       // removes one held message (absent: nothing to do); false on a failed write

  // --- the process's store (data folder / save.db) ---
  // Sets the data folder ("" returns to the default: $XDG_DATA_HOME/ringmerge, else
  // ~/.local/share/ringmerge). Meant for start-up; an open Default() store is closed first.
  static void SetDataDir(std::string dir);
  static const std::string& DataDir();  // the data folder, created on demand; valid until the next call
  static KvStore& Default();            // DataDir()/save.db, opened on first use; valid until CloseDefault
  static KvStore* DefaultIfOpen();      // the Default() store when it is open, else nullptr (opens nothing)
  static void CloseDefault();           // closes it (the next Default() reopens)

  // The data folder's instance lock (engine/instance_lock.h): one process at a time writes a
  // data folder. Held when this process holds it (also when it already did); the other states,
  // with *why set, say what stands in the way (LockAllowsPlay tells whether to go on). SetDataDir
  // to another folder lets go; setting the same folder again keeps it.
  static LockState LockDataDir(std::string* why = nullptr);
  static void UnlockDataDir();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace eng

// The key-value save library over SQLite.
//
// File layout: one table
//   kv(key TEXT PRIMARY KEY, type TEXT, value)   -- WITHOUT ROWID
// and, made by the first Hold, the outbox
//   outbox(seq INTEGER PRIMARY KEY, message TEXT)
// (a store without it reads as one with an empty outbox; earlier builds ignore it)
// with the header's application id set to kAppId and user_version to kSchemaVersion, so that a
// foreign database is told apart from a store. Values: bool and int as INTEGER, float and double
// as REAL (NaN as NULL, since SQLite turns a bound NaN into NULL), int arrays as a BLOB of
// little-endian 32-bit words.
//
// Sections: helpers / opening and recovery / operations / the process's store.
#include "engine/kvstore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <tuple>

#include "engine/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The page keeps the store's files in memory and copies them to IndexedDB: each write that
// reached the file starts that copy (the page's script runs one at a time, and one more when
// writes came while it ran). Under node the files are the real ones and nothing is to be done.
EM_JS(void, ringmerge_store_wrote, (), {
  if (Module['onStoreWritten']) Module['onStoreWritten']();
});
#endif

namespace eng {

namespace fs = std::filesystem;

namespace {

// ----------------------------------------------------------------------------------------------
// Helpers
// ----------------------------------------------------------------------------------------------

constexpr int kAppId = 0x524D4B56;  // "RMKV"
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 1000;  // how long a write waits for another process's lock

constexpr const char* kTypeNames[] = {"bool", "int", "float", "double", "int[]"};

bool IsCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Resets and unbinds a prepared statement when the scope ends, so it can be reused.
class StmtScope {
 public:
  explicit StmtScope(sqlite3_stmt* s) : s_(s) {}
  ~StmtScope() {
    if (!s_) return;
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StmtScope(const StmtScope&) = delete;
  StmtScope& operator=(const StmtScope&) = delete;

 private:
  sqlite3_stmt* s_;
};

std::string Quoted(const std::string& key) {
  std::string out;
  out.reserve(key.size() + 2);
  out.append(1, '\'').append(key).append(1, '\'');
  return out;
}

std::vector<unsigned char> EncodeInts(const std::vector<int>& v) {
  std::vector<unsigned char> out(v.size() * 4);
  for (size_t i = 0; i < v.size(); ++i) {
    auto u = static_cast<uint32_t>(v[i]);
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<unsigned char>(u >> (8 * b));
  }
  return out;
}

std::vector<int> DecodeInts(const unsigned char* p, size_t bytes) {
  std::vector<int> out(bytes / 4);
  for (size_t i = 0; i < out.size(); ++i) {
    uint32_t u = 0;
    for (int b = 0; b < 4; ++b) u |= static_cast<uint32_t>(p[i * 4 + b]) << (8 * b);
    out[i] = static_cast<int>(u);  // two's complement: well defined since C++20
  }
  return out;
}

// Reads column col as a value of type t; nullopt (with why set) when the stored cell does not
// hold such a value (a file edited by hand or by another program).
std::optional<KvValue> DecodeCell(KvType t, sqlite3_stmt* s, int col, std::string& why) {
  int ct = sqlite3_column_type(s, col);
  switch (t) {
    case KvType::Bool: {
      if (ct == SQLITE_INTEGER) {
        auto x = sqlite3_column_int64(s, col);
        if (x == 0 || x == 1) return KvValue{x == 1};
      }
      break;
    }
    case KvType::Int: {
      if (ct == SQLITE_INTEGER) {
        auto x = sqlite3_column_int64(s, col);
        if (x >= INT32_MIN && x <= INT32_MAX) return KvValue{static_cast<int>(x)};
      }
      break;
    }
    case KvType::Float: {
      if (ct == SQLITE_NULL) return KvValue{std::numeric_limits<float>::quiet_NaN()};
      if (ct == SQLITE_FLOAT || ct == SQLITE_INTEGER) {
        double d = sqlite3_column_double(s, col);
        if (!std::isfinite(d) || std::fabs(d) <= FLT_MAX) return KvValue{static_cast<float>(d)};
      }
      break;
    }
    case KvType::Double: {
      if (ct == SQLITE_NULL) return KvValue{std::numeric_limits<double>::quiet_NaN()};
      if (ct == SQLITE_FLOAT || ct == SQLITE_INTEGER) return KvValue{sqlite3_column_double(s, col)};
      break;
    }
    case KvType::IntArray: {
      if (ct == SQLITE_BLOB) {
        auto bytes = static_cast<size_t>(sqlite3_column_bytes(s, col));
        auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(s, col));
        if (bytes % 4 == 0) return KvValue{bytes == 0 ? std::vector<int>{} : DecodeInts(p, bytes)};
      }
      break;
    }
  }
  why = std::string("the stored cell is not a valid ") + KvTypeName(t);
  return std::nullopt;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

bool PathExists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Moves file and its -wal/-shm/-journal companions to "<file>.corrupt-<time>[-n]" (keeping the
// companions' suffixes, so the set can still be opened for inspection). Returns the new name of
// the main file, or "" (with why set) when a file could not be moved: a stale WAL left next to a
// fresh store would be replayed into it, so that counts as failure.
std::string MoveAside(const std::string& file, std::string& why) {
  std::string base = file + ".corrupt-" + Timestamp();
  std::string target = base;
  for (int n = 2; PathExists(target) || PathExists(target + "-wal"); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  if (PathExists(file)) {
    fs::rename(file, target, ec);
    if (ec) {
      why = "cannot rename " + file + ": " + ec.message();
      return "";
    }
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::string companion = file + suffix;
    if (!PathExists(companion)) continue;
    fs::rename(companion, target + suffix, ec);
    if (ec) {
      std::error_code ec2;
      fs::remove(companion, ec2);
      if (ec2) {
        why = "cannot move or remove " + companion + ": " + ec.message();
        return "";
      }
    }
  }
  return target;
}

// Creates dir and any missing parents; each new level's entry is synced into its parent, so a
// store file synced inside a just-created folder is not lost with the folder on power loss.
bool CreateFolder(const fs::path& dir, std::string& why) {
  std::error_code ec;
  std::vector<fs::path> missing;
  for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  if (missing.empty()) return true;
  fs::create_directories(dir, ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  for (const fs::path& p : missing) {
    fs::path parent = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  return true;
}

}  // namespace

const char* KvTypeName(KvType t) {
  auto i = static_cast<size_t>(t);
  return i < std::size(kTypeNames) ? kTypeNames[i] : "?";
}

std::optional<KvType> KvTypeFromName(const std::string& name) {
  for (size_t i = 0; i < std::size(kTypeNames); ++i)
    if (name == kTypeNames[i]) return static_cast<KvType>(i);
  return std::nullopt;
}

KvType KvTypeOf(const KvValue& v) { return static_cast<KvType>(v.index()); }

// ----------------------------------------------------------------------------------------------
// Opening and recovery
// ----------------------------------------------------------------------------------------------

struct KvStore::Impl {
  enum class OpenResult { Ok, Corrupt, Failed };

  std::string path;
  sqlite3* db = nullptr;
  bool persistent = false;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  sqlite3_stmt* all = nullptr;

  // Batch state: depth of open Batch scopes, whether a write inside them failed, and what runs
  // once they commit.
  int batchDepth = 0;
  mutable bool batchFailed = false;
  std::vector<std::function<void()>> afterCommit;

  // Write health. The first failed write logs, and the first write that works after it; a disk
  // that keeps flipping between the two (nearly full: small writes fit, larger ones do not) is
  // only counted from then on, and the count is told at exit.
  std::string openWhy;           // why the file could not be opened ("" when it was)
  mutable bool failing = false;  // the last write failed
  mutable std::string failure;   // the reason of the latest run of failures
  mutable long long failedWrites = 0;
  mutable int failureRuns = 0;  // runs of failed writes so far

  ~Impl() { Close(); }

  // Silent on purpose: runs at process exit, possibly after the log is gone.
  void Close() {
    for (sqlite3_stmt** s : {&upsert, &select, &remove, &removeAll, &all}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // Runs sql (no parameters) and returns its first column of its first row as text ("" when
  // there is no row); rc receives the outcome.
  std::string Query(const char* sql, int& rc) const {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    std::string out;
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        auto* t = sqlite3_column_text(s, 0);
        if (t) out.assign(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(s);
    return out;
  }

  OpenResult Fail(int rc, std::string& why) const {
    why = Message();
    return IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }

  // Opens file (or an in-memory database), checks it is an intact store or an empty database
  // (which it turns into one), and prepares the statements.
  OpenResult Open(const std::string& file, bool inMemory, std::string& why) {
    Close();
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, why);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    auto header = [&](int& rc2) {
      int appId = std::atoi(Query("PRAGMA application_id", rc2).c_str());
      int version = rc2 == SQLITE_OK ? std::atoi(Query("PRAGMA user_version", rc2).c_str()) : 0;
      int objects = rc2 == SQLITE_OK ? std::atoi(Query("SELECT count(*) FROM sqlite_schema", rc2).c_str()) : 0;
      return std::tuple{appId, version, objects};
    };
    auto isStore = [&](int appId, int version, int& rc2) {
      if (appId != kAppId || version != kSchemaVersion) {
        why = "not a store of this format (application id " + std::to_string(appId) + ", version " +
              std::to_string(version) + ")";
        return false;
      }
      std::string columns = Query("SELECT group_concat(name, ',') FROM pragma_table_info('kv')", rc2);
      if (rc2 == SQLITE_OK && columns != "key,type,value") {
        why = "unexpected table layout '" + columns + "'";
        return false;
      }
      return true;
    };

    // The first read of the header: garbage fails here with SQLITE_NOTADB. Nothing is written
    // before the file is known to be a store (or empty), so a foreign database stays as it was.
    auto [appId, version, objects] = header(rc);
    if (rc != SQLITE_OK) return Fail(rc, why);
    // The full check, not quick_check: a leaf whose keys are out of order passes the quick one,
    // and the store's lookups then miss rows that are there (a save reports success and the
    // next read returns the stale row). The store is small, so the check costs little.
    std::string check = Query("PRAGMA integrity_check", rc);
    if (rc != SQLITE_OK) return Fail(rc, why);
    if (check != "ok") {
      for (char& c : check)
        if (c == '\n') c = ' ';
      why = "integrity check: " + check.substr(0, 200);
      return OpenResult::Corrupt;
    }
    bool fresh = appId == 0 && version == 0 && objects == 0;  // new, or a zero-length file
    if (!fresh && !isStore(appId, version, rc)) return rc == SQLITE_OK ? OpenResult::Corrupt : Fail(rc, why);

    std::string mode = Query("PRAGMA journal_mode=WAL", rc);
    if (rc != SQLITE_OK) return Fail(rc, why);
    if (!inMemory && mode != "wal") Log::Warning("KvStore: " + file + " runs in journal mode '" + mode + "', not WAL");
    Query("PRAGMA synchronous=FULL", rc);
    if (rc != SQLITE_OK) return Fail(rc, why);

    if (fresh) {
      // Checked again under the write lock, in case another process is doing the same.
      Query("BEGIN IMMEDIATE", rc);
      if (rc != SQLITE_OK) return Fail(rc, why);
      std::tie(appId, version, objects) = header(rc);
      if (rc == SQLITE_OK && appId == 0 && version == 0 && objects == 0) {
        std::string sql =
            "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
            "PRAGMA application_id=" +
            std::to_string(kAppId) +
            ";"
            "PRAGMA user_version=" +
            std::to_string(kSchemaVersion) + ";";
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) std::tie(appId, version, objects) = header(rc);
      }
      if (rc != SQLITE_OK) {
        OpenResult r = Fail(rc, why);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return r;
      }
      rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return Fail(rc, why);
      if (!isStore(appId, version, rc)) return rc == SQLITE_OK ? OpenResult::Corrupt : Fail(rc, why);
    }

    struct Prep {
      sqlite3_stmt** out;
      const char* sql;
    };
    for (auto [out, sql] : {
             Prep{&upsert,
                  "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
                  "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
             Prep{&select, "SELECT type, value FROM kv WHERE key = ?1"},
             Prep{&remove, "DELETE FROM kv WHERE key = ?1"},
             Prep{&removeAll, "DELETE FROM kv"},
             Prep{&all, "SELECT key, type, value FROM kv ORDER BY key"},
         }) {
      rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
      if (rc != SQLITE_OK) return Fail(rc, why);
    }
    return OpenResult::Ok;
  }

  // Opens path, moving a corrupt file aside once; falls back to memory when the file is out of
  // reach.
  void OpenOrRecover() {
    fs::path parent = fs::path(path).parent_path();
    std::string folderWhy;
    if (!parent.empty()) CreateFolder(parent, folderWhy);  // a failure shows when the file will not open

    std::string why;
    OpenResult r = Open(path, false, why);
    if (r == OpenResult::Corrupt) {
      // Closing the last connection would checkpoint the WAL into the damaged file (and delete
      // the WAL): keep both as they were found.
      if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      Close();
      std::string moveWhy;
      std::string moved = MoveAside(path, moveWhy);
      if (moved.empty()) {
        Log::Error("KvStore: store file " + path + " is unreadable (" + why +
                   ") and could not be moved aside: " + moveWhy);
        why = moveWhy;
        r = OpenResult::Failed;
      } else {
        Log::Error("KvStore: store file " + path + " is unreadable (" + why + "); moved aside to " + moved +
                   ", starting a fresh store");
        r = Open(path, false, why);
      }
    }
    if (r == OpenResult::Ok) {
      persistent = true;
      return;
    }
    Log::Error("KvStore: cannot open store file " + path + " (" + why + "); values are kept in memory for this run");
    persistent = false;
    openWhy = why.empty() ? "the file cannot be opened" : why;
    std::string memWhy;
    if (Open(":memory:", true, memWhy) != OpenResult::Ok) {
      Log::Error("KvStore: cannot start an in-memory store (" + memWhy + ")");
      Close();
    }
  }

  // ----------------------------------------------------------------------------------------------
  // Operations
  // ----------------------------------------------------------------------------------------------

  bool BindKey(sqlite3_stmt* s, const std::string& key) const {
    return sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
  }

  // Steps a statement that returns no rows; logs and returns false on failure.
  bool Run(sqlite3_stmt* s, const std::string& what) const {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) {
      if (batchDepth == 0) Wrote();
      return true;
    }
    WriteFailed(what);
    if (batchDepth > 0) batchFailed = true;
    return false;
  }

  // A write that failed: the first of a run is logged with its reason, the rest only counted.
  void WriteFailed(const std::string& what) const {
    ++failedWrites;
    if (failing) return;
    failing = true;
    failure = Message();
    if (++failureRuns > 1) return;
    Log::Error("KvStore: could not " + what + " in " + path + ": " + failure +
               "; saving is failing, further failures are counted until it works again");
  }

  // A write that reached the disk: ends a run of failures.
  void Wrote() const {
#ifdef __EMSCRIPTEN__
    ringmerge_store_wrote();  // the page's copy in IndexedDB follows at once
#endif
    if (!failing) return;
    failing = false;
    if (failureRuns > 1) return;
    Log::Warning("KvStore: saving to " + path + " works again (" + std::to_string(failedWrites) +
                 " failed writes so far this run)");
  }

  bool Begin() {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    WriteFailed("begin a batch");
    return false;
  }

  bool Finish(bool commit, const std::string& what) {
    if (commit && !batchFailed) {
      int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) {
        Wrote();
        return true;
      }
      WriteFailed("commit " + what);
    }
    const bool quiet = failing;  // the failed write's own line (or count) already tells it
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!quiet) Log::Error("KvStore: " + what + " rolled back; the store holds what it held before");
    return false;
  }

  bool Unavailable(const std::string& what) const {
    if (db) return false;
    Log::Error("KvStore: could not " + what + ": no store is open");
    return true;
  }

  bool Save(const std::string& key, const KvValue& v) {
    std::string what = "save " + Quoted(key);
    if (Unavailable(what)) return false;
    StmtScope scope(upsert);
    KvType t = KvTypeOf(v);
    bool ok = BindKey(upsert, key) && sqlite3_bind_text(upsert, 2, KvTypeName(t), -1, SQLITE_STATIC) == SQLITE_OK;
    if (ok) {
      int rc = SQLITE_OK;
      switch (t) {
        case KvType::Bool: rc = sqlite3_bind_int(upsert, 3, std::get<bool>(v) ? 1 : 0); break;
        case KvType::Int: rc = sqlite3_bind_int(upsert, 3, std::get<int>(v)); break;
        case KvType::Float: rc = sqlite3_bind_double(upsert, 3, static_cast<double>(std::get<float>(v))); break;
        case KvType::Double: rc = sqlite3_bind_double(upsert, 3, std::get<double>(v)); break;
        case KvType::IntArray: {
          auto bytes = EncodeInts(std::get<std::vector<int>>(v));
          // A null pointer would bind NULL, not an empty blob.
          rc = bytes.empty() ? sqlite3_bind_zeroblob(upsert, 3, 0)
                             : sqlite3_bind_blob64(upsert, 3, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
          break;
        }
      }
      ok = rc == SQLITE_OK;
    }
    if (!ok) {
      WriteFailed(what);
      if (batchDepth > 0) batchFailed = true;
      return false;
    }
    return Run(upsert, what);
  }

  // The value under key if it is stored with type want; absent keys are silent, other types and
  // unreadable cells log an error line.
  std::optional<KvValue> Load(const std::string& key, KvType want) const {
    if (!db) return std::nullopt;
    StmtScope scope(select);
    if (!BindKey(select, key)) return std::nullopt;
    int rc = sqlite3_step(select);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
      Log::Error("KvStore: could not load " + Quoted(key) + " from " + path + ": " + Message());
      return std::nullopt;
    }
    auto* typeText = sqlite3_column_text(select, 0);
    std::string stored = typeText ? reinterpret_cast<const char*>(typeText) : "";
    if (stored != KvTypeName(want)) {
      Log::Error("KvStore: " + Quoted(key) + " holds " + (stored.empty() ? "nothing typed" : stored) + ", read as " +
                 KvTypeName(want) + "; using the default");
      return std::nullopt;
    }
    std::string why;
    auto v = DecodeCell(want, select, 1, why);
    if (!v) Log::Error("KvStore: " + Quoted(key) + ": " + why + "; using the default");
    return v;
  }

  std::optional<KvType> TypeOf(const std::string& key) const {
    if (!db) return std::nullopt;
    StmtScope scope(select);
    if (!BindKey(select, key)) return std::nullopt;
    int rc = sqlite3_step(select);
    if (rc == SQLITE_ROW) {
      auto* t = sqlite3_column_text(select, 0);
      auto type = KvTypeFromName(t ? reinterpret_cast<const char*>(t) : "");
      if (!type) Log::Error("KvStore: " + Quoted(key) + " holds an unknown type");
      return type;
    }
    if (rc != SQLITE_DONE) Log::Error("KvStore: could not look up " + Quoted(key) + " in " + path + ": " + Message());
    return std::nullopt;
  }

  bool Exists(const std::string& key) const {
    if (!db) return false;
    StmtScope scope(select);
    if (!BindKey(select, key)) return false;
    int rc = sqlite3_step(select);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      Log::Error("KvStore: could not look up " + Quoted(key) + " in " + path + ": " + Message());
    return rc == SQLITE_ROW;
  }

  bool Delete(const std::string& key) {
    std::string what = "delete " + Quoted(key);
    if (Unavailable(what)) return false;
    StmtScope scope(remove);
    if (!BindKey(remove, key)) return false;
    return Run(remove, what);
  }

  bool DeleteAll() {
    if (Unavailable("delete all keys")) return false;
    StmtScope scope(removeAll);
    return Run(removeAll, "delete all keys");
  }

  // The outbox table: made on first use, inside the caller's transaction when there is one.
  bool HasOutbox() const {
    int rc = SQLITE_OK;
    return Query("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'outbox'", rc) == "1";
  }

  long long Hold(const std::string& message) {
    const std::string what = "hold a message in the outbox";
    if (Unavailable(what)) return 0;
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS outbox (seq INTEGER PRIMARY KEY, message TEXT NOT NULL)",
                           nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "INSERT INTO outbox(message) VALUES(?1)", -1, &s, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(s, 1, message.data(), static_cast<int>(message.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    if (!ok) {
      sqlite3_finalize(s);
      WriteFailed(what);
      if (batchDepth > 0) batchFailed = true;
      return 0;
    }
    ok = Run(s, what);
    sqlite3_finalize(s);
    return ok ? static_cast<long long>(sqlite3_last_insert_rowid(db)) : 0;
  }

  std::vector<KvHeld> Held() const {
    std::vector<KvHeld> out;
    if (!db || !HasOutbox()) return out;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT seq, message FROM outbox ORDER BY seq", -1, &s, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
      auto* m = sqlite3_column_text(s, 1);
      out.push_back({sqlite3_column_int64(s, 0),
                     m ? std::string(reinterpret_cast<const char*>(m), static_cast<size_t>(sqlite3_column_bytes(s, 1)))
                       : std::string()});
      rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) Log::Error("KvStore: could not list the outbox of " + path + ": " + Message());
    sqlite3_finalize(s);
    return out;
  }

  bool Release(long long seq) {
    const std::string what = "release message " + std::to_string(seq) + " of the outbox";
    if (Unavailable(what)) return false;
    if (!HasOutbox()) return true;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "DELETE FROM outbox WHERE seq = ?1", -1, &s, nullptr) != SQLITE_OK ||
        sqlite3_bind_int64(s, 1, seq) != SQLITE_OK) {
      sqlite3_finalize(s);
      WriteFailed(what);
      if (batchDepth > 0) batchFailed = true;
      return false;
    }
    const bool ok = Run(s, what);
    sqlite3_finalize(s);
    return ok;
  }

  std::vector<KvEntry> All() const {
    std::vector<KvEntry> out;
    if (!db) return out;
    StmtScope scope(all);
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
      auto* k = static_cast<const char*>(sqlite3_column_blob(all, 0));
      std::string key = k ? std::string(k, static_cast<size_t>(sqlite3_column_bytes(all, 0))) : std::string();
      auto* t = sqlite3_column_text(all, 1);
      auto type = KvTypeFromName(t ? reinterpret_cast<const char*>(t) : "");
      if (!type) {
        Log::Error("KvStore: " + Quoted(key) + " holds an unknown type; left out");
        continue;
      }
      std::string why;
      auto v = DecodeCell(*type, all, 2, why);
      if (!v) {
        Log::Error("KvStore: " + Quoted(key) + ": " + why + "; left out");
        continue;
      }
      out.push_back({std::move(key), *type, std::move(*v)});
    }
    if (rc != SQLITE_DONE) Log::Error("KvStore: could not list " + path + ": " + Message());
    return out;
  }
};

KvStore::KvStore(std::string path) : impl_(std::make_unique<Impl>()), path_(std::move(path)) {
  impl_->path = path_;
  impl_->OpenOrRecover();
}

KvStore::~KvStore() = default;

bool KvStore::SaveBool(const std::string& key, bool v) { return impl_->Save(key, v); }
bool KvStore::SaveInt(const std::string& key, int v) { return impl_->Save(key, v); }
bool KvStore::SaveFloat(const std::string& key, float v) { return impl_->Save(key, v); }
bool KvStore::SaveDouble(const std::string& key, double v) { return impl_->Save(key, v); }
bool KvStore::SaveIntArray(const std::string& key, const std::vector<int>& v) { return impl_->Save(key, v); }
bool KvStore::Save(const std::string& key, const KvValue& v) { return impl_->Save(key, v); }

namespace {
template <class T, class D>
T LoadAs(const std::optional<KvValue>& v, const D& def) {
  return v ? std::get<T>(*v) : T(def);
}
}  // namespace

bool KvStore::LoadBool(const std::string& key, bool def) const {
  return LoadAs<bool>(impl_->Load(key, KvType::Bool), def);
}
int KvStore::LoadInt(const std::string& key, int def) const { return LoadAs<int>(impl_->Load(key, KvType::Int), def); }
float KvStore::LoadFloat(const std::string& key, float def) const {
  return LoadAs<float>(impl_->Load(key, KvType::Float), def);
}
double KvStore::LoadDouble(const std::string& key, double def) const {
  return LoadAs<double>(impl_->Load(key, KvType::Double), def);
}
std::vector<int> KvStore::LoadIntArray(const std::string& key, const std::vector<int>& def) const {
  return LoadAs<std::vector<int>>(impl_->Load(key, KvType::IntArray), def);
}

bool KvStore::Exists(const std::string& key) const { return impl_->Exists(key); }
std::optional<KvType> KvStore::TypeOf(const std::string& key) const { return impl_->TypeOf(key); }
bool KvStore::Delete(const std::string& key) { return impl_->Delete(key); }
bool KvStore::DeleteAll() { return impl_->DeleteAll(); }
std::vector<KvEntry> KvStore::All() const { return impl_->All(); }
bool KvStore::persistent() const { return impl_->persistent; }
long long KvStore::failedWrites() const { return impl_->failedWrites; }
bool KvStore::writesFailing() const { return impl_->failing; }

std::string KvStore::problem() const {
  const auto& im = *impl_;
  if (!im.persistent) return "the store cannot be opened: " + im.openWhy;
  if (im.failing) return "the store cannot be written: " + im.failure;
  return "";
}
bool KvStore::inBatch() const { return impl_->batchDepth > 0; }

void KvStore::AfterCommit(std::function<void()> f) {
  if (!f) return;
  if (impl_->batchDepth > 0) impl_->afterCommit.push_back(std::move(f));
  else f();
}

long long KvStore::Hold(const std::string& message) { return impl_->Hold(message); }
std::vector<KvHeld> KvStore::Held() const { return impl_->Held(); }
bool KvStore::Release(long long seq) { return impl_->Release(seq); }

KvStore::Batch::Batch(KvStore& store, std::string what) : store_(store), what_(std::move(what)) {
  auto& im = *store_.impl_;
  if (im.Unavailable("begin " + what_)) return;
  if (im.batchDepth == 0) {
    if (!im.Begin()) return;
    outer_ = true;
    im.batchFailed = false;
  }
  ++im.batchDepth;
  active_ = true;
}

KvStore::Batch::~Batch() {
  if (!active_) return;
  auto& im = *store_.impl_;
  --im.batchDepth;
  if (outer_) {
    im.Finish(false, what_);
    im.batchFailed = false;
    im.afterCommit.clear();
  } else {
    im.batchFailed = true;  // an inner scope left without Commit(): the whole batch rolls back
  }
}

bool KvStore::Batch::Commit() {
  if (!active_) return false;
  active_ = false;
  auto& im = *store_.impl_;
  --im.batchDepth;
  if (!outer_) return !im.batchFailed;
  bool ok = im.Finish(true, what_);
  im.batchFailed = false;
  auto after = std::move(im.afterCommit);
  im.afterCommit.clear();
  // The store may be gone once one of them has run (a call-back closing it): only locals here.
  if (ok)
    for (auto& f : after) f();
  return ok;
}

// ----------------------------------------------------------------------------------------------
// The process's store
// ----------------------------------------------------------------------------------------------

namespace {
struct DefaultState {
  std::string overrideDir;  // from SetDataDir; "" = from the environment
  std::string dataDir;      // last answer of DataDir()
  std::unique_ptr<KvStore> store;
};
DefaultState& D() {
  static DefaultState s;
  return s;
}

std::string EnvironmentDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / "ringmerge").string();  // relative values are ignored
  const char* home = std::getenv("HOME");
  if (!home || !home[0]) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || !home[0]) {
    Log::Warning("KvStore: no home folder; keeping saves under ./ringmerge");
    return "ringmerge";
  }
  return (fs::path(home) / ".local" / "share" / "ringmerge").string();
}
}  // namespace

void KvStore::SetDataDir(std::string dir) {
  CloseDefault();
  if (dir.empty() || dir != instance_lock::HeldFolder()) UnlockDataDir();
  D().overrideDir = std::move(dir);
}

const std::string& KvStore::DataDir() {
  auto& s = D();
  s.dataDir = s.overrideDir.empty() ? EnvironmentDataDir() : s.overrideDir;
  std::string why;
  if (!CreateFolder(s.dataDir, why)) Log::Error("KvStore: cannot create the data folder " + s.dataDir + ": " + why);
  return s.dataDir;
}

KvStore& KvStore::Default() {
  auto& s = D();
  if (!s.store) s.store = std::make_unique<KvStore>((fs::path(DataDir()) / "save.db").string());
  return *s.store;
}

KvStore* KvStore::DefaultIfOpen() { return D().store.get(); }

void KvStore::CloseDefault() { D().store.reset(); }

LockState KvStore::LockDataDir(std::string* why) { return instance_lock::Take(DataDir(), why); }

void KvStore::UnlockDataDir() { instance_lock::Release(); }

}  // namespace eng

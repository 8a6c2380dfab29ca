// The save store's cells: rows of any SQLite type and content in a store that is otherwise
// well formed, read back through every typed load, the listing and the --dump-store tool.
// Input: a sequence of cells, each [key length][key][type byte][value kind][value length][value].
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "app/store_tools.h"
#include "engine/kvstore.h"
#include "fuzz_support.h"

namespace {

// A cursor over the input that never reads past its end: once exhausted, Byte gives 0 and Bytes a
// short or empty string, so every input decodes.
struct Reader {
  const uint8_t* p;
  size_t left;
  uint8_t Byte() {
    if (!left) return 0;
    --left;
    return *p++;
  }
  std::string Bytes(size_t n) {
    n = std::min(n, left);
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return s;
  }
};

const char* const kTypes[] = {"bool", "int", "float", "double", "int[]", "", "text", "INT"};
const char* const kKeys[] = {"OV_CA",         "Score", "BestScore", "Level",
                             "CylinderValue", "Slice", "OV_LTO",    "GamePlayTime"};

// Opens a second connection to the store's file, once per process. The data directory is set
// before Default() runs, and Default() runs before sqlite3_open, so that the kv table exists for
// the inserts.
sqlite3* Writer() {
  static sqlite3* db = [] {
    eng::KvStore::SetDataDir(fuzz_support::Folder().string());
    eng::KvStore::Default();  // creates the file with its schema
    sqlite3* d = nullptr;
    sqlite3_open((fuzz_support::Folder() / "save.db").c_str(), &d);
    sqlite3_exec(d, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::QuietLog();
  sqlite3* db = Writer();
  // Emptying the table keeps the rows of an earlier input out of this run; the transaction makes
  // the new cells visible to the store together, at COMMIT.
  sqlite3_exec(db, "BEGIN; DELETE FROM kv", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?, ?, ?)", -1, &ins, nullptr);
  Reader in{data, size};
  for (int cells = 0; in.left && cells < 16; ++cells) {
    const uint8_t k = in.Byte();
    // A byte below 8 picks a known key; otherwise the next k % 24 bytes are the key, so 30 reads
    // six bytes and 24 gives an empty key.
    std::string key = k < 8 ? kKeys[k] : in.Bytes(k % 24);
    const uint8_t t = in.Byte();
    std::string type = t < 8 ? kTypes[t] : in.Bytes(t % 8);
    sqlite3_bind_text(ins, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, type.data(), static_cast<int>(type.size()), SQLITE_TRANSIENT);
    const uint8_t kind = in.Byte() % 5;
    const std::string v = in.Bytes(in.Byte());
    long long i = 0;
    double d = 0;
    // A value shorter than eight bytes leaves the remaining bytes zero: the single byte 0x2A gives
    // i = 42 on a little-endian machine.
    std::memcpy(&i, v.data(), std::min(v.size(), sizeof i));
    std::memcpy(&d, v.data(), std::min(v.size(), sizeof d));
    switch (kind) {
      case 0: sqlite3_bind_null(ins, 3); break;
      case 1: sqlite3_bind_int64(ins, 3, i); break;
      case 2: sqlite3_bind_double(ins, 3, d); break;  // NaN binds as NULL in SQLite
      case 3: sqlite3_bind_text(ins, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); break;
      default: sqlite3_bind_blob(ins, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); break;
    }
    // The result is ignored, so a row that SQLite refuses is just left out; the reset readies the
    // statement for the next cell.
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

  auto& store = eng::KvStore::Default();
  // Every listed key goes through all five loads, whatever its stored type says.
  for (const auto& e : store.All()) {
    (void)store.TypeOf(e.key);
    store.LoadBool(e.key, false);
    store.LoadInt(e.key, 0);
    store.LoadFloat(e.key, 0);
    store.LoadDouble(e.key, 0);
    store.LoadIntArray(e.key, {});
  }
  // These keys are loaded even when no cell wrote them, which covers absent rows.
  for (const char* key : kKeys) {
    store.LoadInt(key, 0);
    store.LoadFloat(key, 0);
    store.LoadIntArray(key, {});
  }
  std::ostringstream out, err;
  ringmerge::app::DumpStore(out, err);
  fuzz_support::QuietLog();
  return 0;
}

// Cost of one durable save: KvStore against a bare prepared SQLite upsert on the same kind of
// file (a store file created by KvStore, WAL journal, synchronous FULL), in the same run.
// Saves sync to disk, so the figures are the file system's fsync time more than ours; put the
// files on the disk you care about with RINGMERGE_BENCH_DIR (default: the temp folder). Times are
// wall-clock (UseRealTime): the wait for the disk is the cost.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/kvstore.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

// A private folder for one benchmark, removed with it.
class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("RINGMERGE_BENCH_DIR");
    path_ = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
            ("ringmerge-bench-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string File() const { return (path_ / "save.db").string(); }

 private:
  fs::path path_;
};

std::vector<int> Slots() {
  std::vector<int> v(44);
  for (int i = 0; i < 44; ++i) v[i] = i % 5 == 0 ? -1 : i % 11;
  return v;
}

void BM_Save_Int_KvStore(benchmark::State& state) {
  BenchDir dir;
  eng::KvStore store(dir.File());
  int i = 0;
  for (auto _ : state)
    if (!store.SaveInt("Score", ++i)) state.SkipWithError("save failed");
}

void BM_Save_IntArray44_KvStore(benchmark::State& state) {
  BenchDir dir;
  eng::KvStore store(dir.File());
  std::vector<int> slots = Slots();
  for (auto _ : state) {
    ++slots[1];
    if (!store.SaveIntArray("Slice", slots)) state.SkipWithError("save failed");
  }
}

// A bare connection on a store file, with the pragmas KvStore sets and its upsert prepared.
class RawStore {
 public:
  explicit RawStore(const std::string& file) {
    { eng::KvStore create(file); }
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db_, 1000);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(db_,
                       "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  }
  ~RawStore() {
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
  }
  bool ok() const { return upsert_ != nullptr; }
  sqlite3_stmt* upsert() { return upsert_; }
  sqlite3* db() { return db_; }
  bool Step() {
    bool done = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
    return done;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

void BM_Save_Int_RawSqlite(benchmark::State& state) {
  BenchDir dir;
  RawStore raw(dir.File());
  if (!raw.ok()) return state.SkipWithError("could not prepare");
  int i = 0;
  for (auto _ : state) {
    sqlite3_bind_text(raw.upsert(), 1, "Score", -1, SQLITE_STATIC);
    sqlite3_bind_text(raw.upsert(), 2, "int", -1, SQLITE_STATIC);
    sqlite3_bind_int(raw.upsert(), 3, ++i);
    if (!raw.Step()) state.SkipWithError("step failed");
  }
}

void BM_Save_IntArray44_RawSqlite(benchmark::State& state) {
  BenchDir dir;
  RawStore raw(dir.File());
  if (!raw.ok()) return state.SkipWithError("could not prepare");
  std::vector<int> slots = Slots();
  for (auto _ : state) {
    ++slots[1];
    sqlite3_bind_text(raw.upsert(), 1, "Slice", -1, SQLITE_STATIC);
    sqlite3_bind_text(raw.upsert(), 2, "int[]", -1, SQLITE_STATIC);
    // Host byte order is little-endian on every target we build for: the same bytes KvStore writes.
    sqlite3_bind_blob(raw.upsert(), 3, slots.data(), static_cast<int>(slots.size() * sizeof(int)), SQLITE_STATIC);
    if (!raw.Step()) state.SkipWithError("step failed");
  }
}

// The yardstick of a go-offline save: the board array and seven whole numbers in one
// transaction (BEGIN IMMEDIATE ... COMMIT) on a bare connection.
void BM_Save_EightKeysOneTransaction_RawSqlite(benchmark::State& state) {
  BenchDir dir;
  RawStore raw(dir.File());
  if (!raw.ok()) return state.SkipWithError("could not prepare");
  std::vector<int> slots = Slots();
  static const char* const kInts[] = {"Score",    "BestScore", "CylinderValue", "Level",
                                      "Currency", "NewGame",   "Launches"};
  int i = 0;
  for (auto _ : state) {
    sqlite3_exec(raw.db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    ++slots[1];
    sqlite3_bind_text(raw.upsert(), 1, "Slice", -1, SQLITE_STATIC);
    sqlite3_bind_text(raw.upsert(), 2, "int[]", -1, SQLITE_STATIC);
    sqlite3_bind_blob(raw.upsert(), 3, slots.data(), static_cast<int>(slots.size() * sizeof(int)), SQLITE_STATIC);
    bool ok = raw.Step();
    for (const char* key : kInts) {
      sqlite3_bind_text(raw.upsert(), 1, key, -1, SQLITE_STATIC);
      sqlite3_bind_text(raw.upsert(), 2, "int", -1, SQLITE_STATIC);
      sqlite3_bind_int(raw.upsert(), 3, ++i);
      ok = raw.Step() && ok;
    }
    if (sqlite3_exec(raw.db(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK || !ok)
      state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_Save_EightKeysOneTransaction_RawSqlite)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Save_Int_KvStore)->UseRealTime();
BENCHMARK(BM_Save_Int_RawSqlite)->UseRealTime();
BENCHMARK(BM_Save_IntArray44_KvStore)->UseRealTime();
BENCHMARK(BM_Save_IntArray44_RawSqlite)->UseRealTime();

}  // namespace

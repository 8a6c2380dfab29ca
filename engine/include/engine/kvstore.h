// The key-value save library: a durable typed store in one SQLite file.
//
// Value types: bool, 32-bit int, float, double and int array. Keys and values always go through
// bound parameters. Every Save is its own transaction and is durable once it returns (WAL
// journal; see the README for the synchronous mode). Bad input never crashes: a value read with
// another type than it was stored with yields the caller's default (and an error line); an
// unreadable or corrupt file is moved aside next to itself (its new name logged) and a fresh
// store is started.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

enum class KvType { Bool, Int, Float, Double, IntArray };
const char* KvTypeName(KvType t);                       // "bool", "int", "float", "double", "int[]"
std::optional<KvType> KvTypeFromName(const std::string& name);

using KvValue = std::variant<bool, int, float, double, std::vector<int>>;

struct KvEntry {
  std::string key;
  KvType type;
  KvValue value;
};

class KvStore {
 public:
  // Opens (or creates) the store at path; recovers from a corrupt file as described above.
  explicit KvStore(std::string path);
  ~KvStore();
  KvStore(const KvStore&) = delete;
  KvStore& operator=(const KvStore&) = delete;

  void SaveBool(const std::string& key, bool v);
  void SaveInt(const std::string& key, int v);
  void SaveFloat(const std::string& key, float v);
  void SaveDouble(const std::string& key, double v);
  void SaveIntArray(const std::string& key, const std::vector<int>& v);

  bool LoadBool(const std::string& key, bool def) const;
  int LoadInt(const std::string& key, int def) const;
  float LoadFloat(const std::string& key, float def) const;
  double LoadDouble(const std::string& key, double def) const;
  std::vector<int> LoadIntArray(const std::string& key, const std::vector<int>& def) const;

  bool Exists(const std::string& key) const;
  void Delete(const std::string& key);
  void DeleteAll();
  std::vector<KvEntry> All() const;  // every entry, ordered by key
  const std::string& path() const { return path_; }

  // --- the process's store (data folder / save.db) ---
  static void SetDataDir(std::string dir);  // before first use; default from XDG_DATA_HOME or HOME
  static const std::string& DataDir();      // created on demand
  static KvStore& Default();                // opened on first use
  static void CloseDefault();               // closes it (the next Default() reopens)

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace eng

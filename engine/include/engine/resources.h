// Resources by path: settings assets (JSON files under the resource folder) and object
// templates (registered in code under a path).
//
//   resources/Offline System/Settings.json   <- Resources::Load<OfflineSettings>("Offline System/Settings")
//
// An asset type T provides `static bool Read(AssetReader& r, T& out)`. A missing file,
// unreadable JSON, or a missing or mistyped field gives an error line naming the file and the
// field; Load then returns null. Loaded assets are cached per path for the process, so every
// caller shares one object (run-time state kept on an asset is shared, as the managers expect).
#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefab.h"

namespace eng {

// Reads fields of one asset, reporting every fault with the file and field name.
class AssetReader {
 public:
  AssetReader(const nlohmann::json& j, std::string file) : j_(j), file_(std::move(file)) {}
  const std::string& file() const { return file_; }
  const nlohmann::json& json() const { return j_; }
  bool ok() const { return ok_; }
  bool Has(const char* field) const { return j_.is_object() && j_.contains(field); }

  // Required field: a missing or mistyped one logs an error and marks the reader failed.
  template <class T>
  bool Field(const char* field, T& out) {
    if (!Has(field)) return Fail(field, "is missing");
    return Convert(j_.at(field), field, out);
  }
  // Optional field: keeps out when absent; a mistyped one is still an error.
  template <class T>
  bool Optional(const char* field, T& out) {
    if (!Has(field)) return true;
    return Convert(j_.at(field), field, out);
  }
  bool Fail(const std::string& field, const std::string& what);
  AssetReader Child(const nlohmann::json& j, const std::string& path) const {
    return AssetReader(j, file_ + ":" + path);
  }

 private:
  template <class T>
  bool Convert(const nlohmann::json& v, const char* field, T& out);

  const nlohmann::json& j_;
  std::string file_;
  bool ok_ = true;
};

bool ReadValue(const nlohmann::json& v, bool& out);
bool ReadValue(const nlohmann::json& v, int& out);
bool ReadValue(const nlohmann::json& v, float& out);
bool ReadValue(const nlohmann::json& v, double& out);
bool ReadValue(const nlohmann::json& v, std::string& out);
bool ReadValue(const nlohmann::json& v, Vec2& out);    // [x, y]
bool ReadValue(const nlohmann::json& v, Color& out);   // [r, g, b, a] in 0..1, or "#RRGGBB[AA]"
template <class T>
bool ReadValue(const nlohmann::json& v, std::vector<T>& out) {
  if (!v.is_array()) return false;
  std::vector<T> tmp(v.size());
  for (size_t i = 0; i < v.size(); ++i)
    if (!ReadValue(v[i], tmp[i])) return false;
  out = std::move(tmp);
  return true;
}

template <class T>
bool AssetReader::Convert(const nlohmann::json& v, const char* field, T& out) {
  if (!ReadValue(v, out)) return Fail(field, "has the wrong type");
  return true;
}

class Resources {
 public:
  static void SetRoot(std::string dir);  // default: the source tree's resources/ folder
  static const std::string& Root();
  static std::string PathOf(const std::string& assetPath);  // the JSON file behind an asset path

  // The parsed JSON of an asset, or nullopt (with an error line).
  static std::optional<nlohmann::json> LoadJson(const std::string& assetPath);

  // One asset by path, cached; null on any fault.
  template <class T>
  static std::shared_ptr<T> Load(const std::string& assetPath) {
    auto key = std::make_pair(std::type_index(typeid(T)), assetPath);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return std::static_pointer_cast<T>(it->second);
    auto j = LoadJson(assetPath);
    if (!j) return nullptr;
    auto asset = std::make_shared<T>();
    AssetReader r(*j, PathOf(assetPath));
    if (!T::Read(r, *asset) || !r.ok()) return nullptr;
    cache[key] = asset;
    return asset;
  }
  // Every asset of type T in a folder (and its subfolders when recursive), ordered by file name.
  // An asset belongs to T when its "type" field equals T::kTypeName.
  template <class T>
  static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder, bool recursive = false) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& p : ListAssets(folder, recursive)) {
      auto j = LoadJson(p);
      if (!j || !j->is_object() || !j->contains("type") || !(*j)["type"].is_string() ||
          (*j)["type"].template get<std::string>() != T::kTypeName)
        continue;
      if (auto a = Load<T>(p)) out.push_back(a);
    }
    return out;
  }
  static std::vector<std::string> ListAssets(const std::string& folder, bool recursive);

  // Templates.
  static void RegisterTemplate(const std::string& path, Prefab prefab);
  static const Prefab* LoadTemplate(const std::string& path);  // null (with an error line) if absent

  static void ClearCache();  // drops loaded assets (tests)

 private:
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Cache();
};

}  // namespace eng

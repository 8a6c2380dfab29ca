#include "engine/resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {

namespace fs = std::filesystem;

bool AssetReader::Fail(const std::string& field, const std::string& what) {
  ok_ = false;
  Log::Error("Asset " + file_ + ": field '" + field + "' " + what);
  return false;
}

bool ReadValue(const nlohmann::json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}
bool ReadValue(const nlohmann::json& v, int& out) {
  if (!v.is_number_integer()) return false;
  auto x = v.get<long long>();
  if (x < INT32_MIN || x > INT32_MAX) return false;
  out = static_cast<int>(x);
  return true;
}
bool ReadValue(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  out = v.get<float>();
  return true;
}
bool ReadValue(const nlohmann::json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return true;
}
bool ReadValue(const nlohmann::json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}
bool ReadValue(const nlohmann::json& v, Vec2& out) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  out = {v[0].get<float>(), v[1].get<float>()};
  return true;
}
bool ReadValue(const nlohmann::json& v, Color& out) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned long x = 0;
    try {
      x = std::stoul(s.substr(1), nullptr, 16);
    } catch (...) {
      return false;
    }
    if (s.size() == 7) x = (x << 8) | 0xFF;
    out = {((x >> 24) & 0xFF) / 255.f, ((x >> 16) & 0xFF) / 255.f, ((x >> 8) & 0xFF) / 255.f, (x & 0xFF) / 255.f};
    return true;
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    c[i] = v[i].get<float>();
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

namespace {
std::string& RootRef() {
  static std::string root = RINGMERGE_RESOURCE_DIR;
  return root;
}
std::map<std::string, Prefab>& Templates() {
  static std::map<std::string, Prefab> t;
  return t;
}
}  // namespace

void Resources::SetRoot(std::string dir) {
  RootRef() = std::move(dir);
  ClearCache();
}
const std::string& Resources::Root() { return RootRef(); }
std::string Resources::PathOf(const std::string& assetPath) { return (fs::path(Root()) / (assetPath + ".json")).string(); }

std::optional<nlohmann::json> Resources::LoadJson(const std::string& assetPath) {
  const std::string file = PathOf(assetPath);
  std::ifstream in(file);
  if (!in) {
    Log::Error("Asset " + file + " could not be read (missing resource '" + assetPath + "')");
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded()) {
    Log::Error("Asset " + file + " is not valid JSON");
    return std::nullopt;
  }
  return j;
}

std::vector<std::string> Resources::ListAssets(const std::string& folder, bool recursive) {
  std::vector<std::string> out;
  fs::path base = fs::path(Root()) / folder;
  std::error_code ec;
  if (!fs::is_directory(base, ec)) return out;
  auto add = [&](const fs::directory_entry& e) {
    if (!e.is_regular_file() || e.path().extension() != ".json") return;
    auto rel = fs::relative(e.path(), Root(), ec).string();
    out.push_back(rel.substr(0, rel.size() - 5));
  };
  if (recursive) {
    for (auto& e : fs::recursive_directory_iterator(base, ec)) add(e);
  } else {
    for (auto& e : fs::directory_iterator(base, ec)) add(e);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void Resources::RegisterTemplate(const std::string& path, Prefab prefab) { Templates()[path] = std::move(prefab); }

const Prefab* Resources::LoadTemplate(const std::string& path) {
  auto& t = Templates();
  auto it = t.find(path);
  if (it == t.end()) {
    Log::Error("Template '" + path + "' is not registered");
    return nullptr;
  }
  return &it->second;
}

std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Resources::Cache() {
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> c;
  return c;
}
void Resources::ClearCache() { Cache().clear(); }

}  // namespace eng

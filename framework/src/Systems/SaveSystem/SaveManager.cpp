#include "framework/Systems/SaveSystem/SaveManager.h"

#include <cstdio>
#include <set>

#include "engine/kvstore.h"
#include "engine/log.h"
#include "framework/OrvaneContext.h"
#include "framework/Utilities/Constants/OrvaneSaveKeyTable.h"

namespace Orvane {
namespace {
eng::KvStore& Store() { return eng::KvStore::Default(); }

// A number loaded under a key of the key table that is not finite, or outside the key's range,
// is replaced (the default, or the nearest end of the range) with one error line naming the key:
// the same stored value read again (several readers at launch) is not reported again.
template <class T>
T Checked(const std::string& key, T loaded, T def) {
  const SaveKeyRule* rule = SaveKeyTable::Find(key);
  if (!rule) return loaded;
  std::string why;
  auto fixed = SaveKeyTable::Check(*rule, static_cast<double>(loaded), static_cast<double>(def), &why);
  if (!fixed) return loaded;
  const T v = static_cast<T>(*fixed);
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  struct Reported {
    std::set<std::string> lines;
  };
  std::string line = "Save store: '" + key + "' holds " + why + "; using " + text;
  if (OrvaneContext::StateOf<Reported>().lines.insert(line).second) eng::Log::Error(line);
  return v;
}
}  // namespace

void SaveManager::Save(const std::string& k, bool v) { Store().SaveBool(k, v); }
void SaveManager::Save(const std::string& k, int v) { Store().SaveInt(k, v); }
void SaveManager::Save(const std::string& k, float v) { Store().SaveFloat(k, v); }
void SaveManager::Save(const std::string& k, double v) { Store().SaveDouble(k, v); }
void SaveManager::Save(const std::string& k, const std::vector<int>& v) { Store().SaveIntArray(k, v); }
bool SaveManager::Load(const std::string& k, bool d) { return Store().LoadBool(k, d); }
int SaveManager::Load(const std::string& k, int d) { return Checked(k, Store().LoadInt(k, d), d); }
float SaveManager::Load(const std::string& k, float d) { return Checked(k, Store().LoadFloat(k, d), d); }
double SaveManager::Load(const std::string& k, double d) { return Checked(k, Store().LoadDouble(k, d), d); }
std::vector<int> SaveManager::Load(const std::string& k, const std::vector<int>& d) {
  return Store().LoadIntArray(k, d);
}
void SaveManager::Delete(const std::string& k) { Store().Delete(k); }
void SaveManager::DeleteAll() { Store().DeleteAll(); }
bool SaveManager::Exists(const std::string& k) { return Store().Exists(k); }

}  // namespace Orvane

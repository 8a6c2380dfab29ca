/*
 * Forwards typed saves and loads to the engine's default key-value store, which other code using
 * that store shares. Loads take a default that is handed on to the store.
 */
#include "framework/Systems/SaveSystem/SaveManager.h"

#include "engine/kvstore.h"

namespace Orvane {
namespace {
eng::KvStore& Store() { return eng::KvStore::Default(); }
}  // namespace

// The argument's type picks the store call: 0 goes to SaveInt and 0.f to SaveFloat. Keep the type
// of a key's saved value and of its load default the same.
void SaveManager::Save(const std::string& k, bool v) { Store().SaveBool(k, v); }
void SaveManager::Save(const std::string& k, int v) { Store().SaveInt(k, v); }
void SaveManager::Save(const std::string& k, float v) { Store().SaveFloat(k, v); }
void SaveManager::Save(const std::string& k, double v) { Store().SaveDouble(k, v); }
void SaveManager::Save(const std::string& k, const std::vector<int>& v) { Store().SaveIntArray(k, v); }
bool SaveManager::Load(const std::string& k, bool d) { return Store().LoadBool(k, d); }
int SaveManager::Load(const std::string& k, int d) { return Store().LoadInt(k, d); }
float SaveManager::Load(const std::string& k, float d) { return Store().LoadFloat(k, d); }
double SaveManager::Load(const std::string& k, double d) { return Store().LoadDouble(k, d); }
std::vector<int> SaveManager::Load(const std::string& k, const std::vector<int>& d) { return Store().LoadIntArray(k, d); }
void SaveManager::Delete(const std::string& k) { Store().Delete(k); }
// Acts on the whole default store, not on one system's keys.
void SaveManager::DeleteAll() { Store().DeleteAll(); }
bool SaveManager::Exists(const std::string& k) { return Store().Exists(k); }

}  // namespace Orvane

// Temporary in-memory stand-in of the save library until the SQLite store lands.
#include <map>

#include "engine/kvstore.h"

namespace eng {
struct KvStore::Impl {
  std::map<std::string, KvValue> m;
};
KvStore::KvStore(std::string path) : impl_(std::make_unique<Impl>()), path_(std::move(path)) {}
KvStore::~KvStore() = default;
// Saving replaces whatever the key held, type included. After SaveFloat("x", 1.5f) then
// SaveInt("x", 2), the key holds an int and LoadFloat gives back its default.
void KvStore::SaveBool(const std::string& k, bool v) { impl_->m[k] = v; }
void KvStore::SaveInt(const std::string& k, int v) { impl_->m[k] = v; }
void KvStore::SaveFloat(const std::string& k, float v) { impl_->m[k] = v; }
void KvStore::SaveDouble(const std::string& k, double v) { impl_->m[k] = v; }
void KvStore::SaveIntArray(const std::string& k, const std::vector<int>& v) { impl_->m[k] = v; }
template <class T>
static T Get(const std::map<std::string, KvValue>& m, const std::string& k, T d) {
  auto it = m.find(k);
  // The stored type must match T exactly, since nothing is converted: an int 3 read through
  // LoadFloat or LoadDouble yields the caller's default, just as an absent key does. Checking
  // first also keeps std::get from throwing.
  if (it == m.end() || !std::holds_alternative<T>(it->second)) return d;
  return std::get<T>(it->second);
}
bool KvStore::LoadBool(const std::string& k, bool d) const { return Get(impl_->m, k, d); }
int KvStore::LoadInt(const std::string& k, int d) const { return Get(impl_->m, k, d); }
float KvStore::LoadFloat(const std::string& k, float d) const { return Get(impl_->m, k, d); }
double KvStore::LoadDouble(const std::string& k, double d) const { return Get(impl_->m, k, d); }
std::vector<int> KvStore::LoadIntArray(const std::string& k, const std::vector<int>& d) const { return Get(impl_->m, k, d); }
bool KvStore::Exists(const std::string& k) const { return impl_->m.count(k) > 0; }
void KvStore::Delete(const std::string& k) { impl_->m.erase(k); }
void KvStore::DeleteAll() { impl_->m.clear(); }
std::vector<KvEntry> KvStore::All() const { return {}; }
namespace {
std::string g_dir = "/tmp/ringmerge";
std::unique_ptr<KvStore> g_store;
}  // namespace
void KvStore::SetDataDir(std::string dir) { g_dir = std::move(dir); }
const std::string& KvStore::DataDir() { return g_dir; }
KvStore& KvStore::Default() {
  // The directory is read only when the store is created, so SetDataDir has no effect on a store
  // that already exists. It counts again after CloseDefault.
  if (!g_store) g_store = std::make_unique<KvStore>(g_dir + "/save.db");
  return *g_store;
}
// Destroys the store together with its values, so references obtained from Default() dangle
// afterwards. The next Default() call starts with an empty map.
void KvStore::CloseDefault() { g_store.reset(); }
}  // namespace eng

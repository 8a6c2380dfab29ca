/*
 * Boots the framework: it shows the debugging overlays, creates one persistent holder object, then
 * runs the registered launch initializers in dependency order. The registry and holder live in the
 * current OrvaneContext, so both go when that context is torn down. SetRegistry must therefore
 * come before Initialize in each run, or there is nothing to launch.
 */
#include "framework/OrvaneCore.h"

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>
#include <memory>

#include "engine/log.h"
#include "engine/resources.h"
#include "framework/OrvaneContext.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {

std::string ShortClassName(const std::type_index& type) {
  int status = 0;
  // The demangler allocates its result with malloc, so it is released with free. If demangling
  // fails, the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string full = status == 0 && d ? d.get() : type.name();
  // Drop template arguments and namespaces.
  if (auto lt = full.find('<'); lt != std::string::npos) full.erase(lt);
  // Template arguments had to go first, as rfind would otherwise match a "::" inside them:
  // a::B<c::D> gives B, not D>.
  if (auto sep = full.rfind("::"); sep != std::string::npos) full.erase(0, sep + 2);
  return full;
}

namespace {
struct CoreState {
  std::vector<LaunchInitializer> registry;
  eng::Ref<eng::Object> holder;
};
std::vector<LaunchInitializer>& RegistryRef() { return OrvaneContext::StateOf<CoreState>().registry; }
eng::Ref<eng::Object>& Holder() { return OrvaneContext::StateOf<CoreState>().holder; }
}  // namespace

void OrvaneCore::SetRegistry(std::vector<LaunchInitializer> registry) { RegistryRef() = std::move(registry); }
const std::vector<LaunchInitializer>& OrvaneCore::Registry() { return RegistryRef(); }

void OrvaneCore::Initialize() {
  if (!CreateDebuggingOverlays()) {
    eng::Log::Error("The debugging overlays are missing; the bootstrap stops");
    return;
  }
  // The holder comes before the managers because behavioursHolder() yields null until it exists.
  CreateManagersBehavioursHolder();
  InitializeManagers();
}

bool OrvaneCore::CreateDebuggingOverlays() {
  auto& e = eng::Engine::Current();
  for (const char* path :
       {OrvaneResourcesPaths::DebugConsoleTemplate, OrvaneResourcesPaths::FrameRateCounterTemplate}) {
    const eng::Prefab* p = eng::Resources::LoadTemplate(path);
    if (!p) return false;
    e.Instantiate(*p, nullptr);
  }
  return true;
}

void OrvaneCore::CreateManagersBehavioursHolder() {
  auto& e = eng::Engine::Current();
  eng::Object* holder = e.CreateObject(ManagersBehavioursParentName);
  e.DontDestroyOnLoad(holder);
  Holder() = holder;
}

eng::Transform* OrvaneCore::behavioursHolder() {
  auto* h = Holder().get();
  return h ? &h->transform() : nullptr;
}

eng::Object* OrvaneCore::HolderObject() { return Holder().get(); }

// Puts a space before each capital that follows a letter, digit or underscore: PubSubManager
// becomes "Pub Sub Manager", and UIManager becomes "U I Manager".
std::string OrvaneCore::BehaviourObjectName(const std::string& n) {
  std::string out;
  for (size_t i = 0; i < n.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(n[i]);
    if (i > 0 && std::isupper(c)) {
      unsigned char p = static_cast<unsigned char>(n[i - 1]);
      if (std::isalnum(p) || p == '_') out += ' ';
    }
    out += n[i];
  }
  return out;
}

// Fixes positions from the front, swapping entry i with a later entry it depends on. With A, B, C
// and A needing C, the result is C, B, A, so unrelated entries can change places too. Dependencies
// absent from the list have no effect.
std::vector<LaunchInitializer> OrvaneCore::OrderInitializers(std::vector<LaunchInitializer> L) {
  const size_t n = L.size();
  if (n < 2) return L;
  // The pass settles any acyclic registry; a cycle of three or more would exchange forever,
  // so the number of exchanges per position is bounded and a cycle is reported.
  const size_t maxSwaps = n * n;
  for (size_t i = 0; i + 1 < n; ++i) {
    size_t j = n - 1;
    size_t swaps = 0;
    while (j > i) {
      const bool ij = L[i].DependsOn(L[j]);
      const bool ji = L[j].DependsOn(L[i]);
      if (ij && ji) {
        eng::Log::Error("Reciprocal Interdependence between " + L[i].shortName + " and " + L[j].shortName);
        --j;
      } else if (ij) {
        if (++swaps > maxSwaps) {
          eng::Log::Error("Dependency cycle through " + L[i].shortName + "; its order is left as it stands");
          break;
        }
        std::swap(L[i], L[j]);
        j = n - 1;  // compare the entry now at i with every later entry again
      } else {
        --j;
      }
    }
  }
  return L;
}

void OrvaneCore::InitializeManagers() {
  // Sorting works on a copy, so the stored registry keeps its order.
  for (auto& entry : OrderInitializers(Registry()))
    if (entry.initialize) entry.initialize();
}

}  // namespace Orvane

// The one door to the persisted key-value store. Each operation is a direct call into the save
// library's default store: no caching, no key prefixing. A number loaded under a key of the key
// table (OrvaneSaveKeyTable.h) is checked: one that is not finite gives the caller's default,
// one outside the key's range is clamped into it, each with one error line naming the key.
#pragma once
#include <string>
#include <vector>

namespace Orvane {

class SaveManager {
 public:
  static void Save(const std::string& identifier, bool value);
  static void Save(const std::string& identifier, int value);
  static void Save(const std::string& identifier, float value);
  static void Save(const std::string& identifier, double value);
  static void Save(const std::string& identifier, const std::vector<int>& value);
  static void Save(const std::string& identifier, const char*) = delete;  // no text values

  // The stored value, or defaultValue when the key is absent (the default is never stored).
  static bool Load(const std::string& identifier, bool defaultValue);
  static int Load(const std::string& identifier, int defaultValue);
  static float Load(const std::string& identifier, float defaultValue);
  static double Load(const std::string& identifier, double defaultValue);
  static std::vector<int> Load(const std::string& identifier, const std::vector<int>& defaultValue);

  static void Delete(const std::string& identifier);  // absent key: nothing
  static void DeleteAll();                            // every key of framework and game
  static bool Exists(const std::string& identifier);
};

}  // namespace Orvane

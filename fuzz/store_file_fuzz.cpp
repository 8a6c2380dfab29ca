// The save store opened on an arbitrary file and write-ahead log. Input: [4-byte little-endian
// length of the file][the file][the -wal]. The store must open (recovering a bad file by moving
// it aside) and then read, write and delete without crashing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/kvstore.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  size_t fileSize = data[0] | data[1] << 8 | data[2] << 16 | static_cast<size_t>(data[3]) << 24;
  data += 4;
  size -= 4;
  fileSize = std::min(fileSize, size);
  const auto dir = fuzz_support::Folder() / "store";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  const std::string path = (dir / "save.db").string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(fileSize));
  if (size > fileSize)
    std::ofstream(path + "-wal", std::ios::binary)
        .write(reinterpret_cast<const char*>(data + fileSize), static_cast<std::streamsize>(size - fileSize));
  {
    eng::KvStore store(path);
    for (const auto& e : store.All()) {
      store.LoadInt(e.key, 0);
      store.LoadFloat(e.key, 0);
      store.LoadDouble(e.key, 0);
      store.LoadIntArray(e.key, {});
      store.LoadBool(e.key, false);
    }
    if (store.SaveInt("Score", 7) && store.LoadInt("Score", 0) != 7) __builtin_trap();  // a save reads back
    store.Delete("Score");
  }
  fuzz_support::QuietLog();
  return 0;
}

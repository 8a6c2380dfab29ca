// Command-line tools over the process's save store (eng::KvStore::Default()): --dump-store and
// --store-set KEY TYPE VALUE.
#pragma once
#include <optional>
#include <ostream>
#include <string>

#include "engine/kvstore.h"

namespace ringmerge::app {

// Exit codes of the store tools.
constexpr int kStoreOk = 0;        // done
constexpr int kStoreFailed = 1;    // the store could not be opened or written
constexpr int kStoreBadInput = 2;  // bad key, type or value; nothing was written
constexpr int kStoreBusy = 3;      // a game runs on the data folder; nothing was written

// Prints the whole store to out as one JSON object, key (sorted by bytes) to
// {"type": "bool"|"int"|"float"|"double"|"int[]", "value": ...}. Floats print in their shortest
// round-tripping form; NaN and infinities print as null; bytes that are not UTF-8 print as U+FFFD.
// Returns kStoreOk, or kStoreFailed (message on err) when the store file could not be opened.
int DumpStore(std::ostream& out, std::ostream& err);

// Writes one value: type is a type name as above; bool is true/false/1/0, int a 32-bit whole
// number, float and double a finite decimal number, int[] comma-separated ints ("" = empty).
// A key of the key table (OrvaneSaveKeyTable.h, with the colour packs' names) takes only its
// table type; other keys take any. Returns kStoreOk; kStoreBadInput (message on err, nothing
// written) for an empty key, an unknown type, a type the key table refuses or a value that does
// not parse; kStoreBusy while a game runs on the data folder; kStoreFailed when the write failed.
int StoreSet(const std::string& key, const std::string& type, const std::string& value, std::ostream& err);

// Parses text as a value of type t in the formats StoreSet takes; nullopt with *error set (when
// error is not null) if it does not parse.
std::optional<eng::KvValue> ParseKvValue(eng::KvType t, const std::string& text, std::string* error);

}  // namespace ringmerge::app

#include "framework/Systems/AnalyticsSystem/AnalyticsOutbox.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/json_text.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "framework/Platform/EventFile.h"
#include "framework/Platform/PlatformServices.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;

// A held message: {"at":<offset in the event file>,"line":<the event's line>}.
std::string Message(unsigned long long at, const std::string& line) {
  nlohmann::ordered_json m;
  m["at"] = at;
  m["line"] = line;
  return m.dump();
}

// The parts of a held message (the store is outside input); nullopt when it is not one.
struct Parts {
  unsigned long long at;
  std::string line;
};
std::optional<Parts> Parse(const std::string& message) {
  const auto m = eng::ParseJson(message);
  if (!m || !m->is_object() || !m->contains("at") || !(*m)["at"].is_number_unsigned() || !m->contains("line") ||
      !(*m)["line"].is_string())
    return std::nullopt;
  return Parts{(*m)["at"].get<unsigned long long>(), (*m)["line"].get<std::string>()};
}

unsigned long long EventFileSize() {
  std::error_code ec;
  const auto size = fs::file_size(Platform::EventFile::Path(), ec);
  return ec ? 0 : static_cast<unsigned long long>(size);
}

// True when the event file ends with line (and its newline) at or past offset at.
bool AlreadySent(unsigned long long at, const std::string& line) {
  const std::string tail = line + '\n';
  const unsigned long long size = EventFileSize();
  if (size < at + tail.size()) return false;
  std::ifstream in(Platform::EventFile::Path(), std::ios::binary);
  in.seekg(static_cast<std::streamoff>(size - tail.size()));
  std::string found(tail.size(), '\0');
  in.read(found.data(), static_cast<std::streamsize>(found.size()));
  return in && found == tail;
}

void Report(const std::string& name, const AnalyticsParameters& parameters) {
  Platform::Analytics().ReportEvent(name, parameters);
  Platform::Analytics().SendEventsBuffer();
}

void Release(long long seq) {
  // The store is looked up again: a call-back run before this one may have closed it.
  if (eng::KvStore* store = eng::KvStore::DefaultIfOpen()) store->Release(seq);
}

}  // namespace

void AnalyticsOutbox::Send(const std::string& name, const AnalyticsParameters& parameters) {
  eng::KvStore* store = eng::KvStore::DefaultIfOpen();
  if (!store || !store->inBatch()) {
    Report(name, parameters);
    return;
  }
  const std::string line = Platform::SimulatedAnalyticsService::ToJsonLine(name, parameters);
  unsigned long long at = EventFileSize();
  for (const auto& held : store->Held())
    if (const auto parts = Parse(held.message)) at += parts->line.size() + 1;
  const long long seq = store->Hold(Message(at, line));
  if (seq == 0) return;  // the batch rolls back: nothing it did, this event included, happened
  store->AfterCommit([seq, name, parameters] {
    Report(name, parameters);
    Release(seq);
  });
}

void AnalyticsOutbox::DeliverLeftovers() {
  eng::KvStore& store = eng::KvStore::Default();
  for (const auto& held : store.Held()) {
    const auto parts = Parse(held.message);
    const auto event = parts ? Platform::SimulatedAnalyticsService::FromJsonLine(parts->line) : std::nullopt;
    if (!event) {
      eng::Log::Error("Analytics: held event " + std::to_string(held.seq) + " is unreadable; dropped");
    } else if (!AlreadySent(parts->at, parts->line)) {
      Report(event->name, event->parameters);
    }
    store.Release(held.seq);
  }
}

}  // namespace Orvane

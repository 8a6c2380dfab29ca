#include "framework/OrvaneContext.h"

#include <algorithm>

namespace Orvane {
namespace {
std::unique_ptr<OrvaneContext>& CurrentRef() {
  static std::unique_ptr<OrvaneContext> current;
  return current;
}
// Every manager event of the program. They are static and register during static
// initialisation, so the roster is never destroyed: it outlives the last of them.
std::vector<OrvaneContext::Resettable*>& Roster() {
  static auto* roster = new std::vector<OrvaneContext::Resettable*>();
  return *roster;
}
}  // namespace

OrvaneContext::Resettable::Resettable() { Roster().push_back(this); }
OrvaneContext::Resettable::~Resettable() { std::erase(Roster(), this); }

OrvaneContext::~OrvaneContext() { DropAll(); }

void OrvaneContext::DropAll() {
  // Handlers first: nothing raised while the states go can reach a handler of this run.
  for (Resettable* r : Roster()) r->ResetToCreated();
  // Later states may point into earlier ones: the last created goes first. The context stays
  // current meanwhile, so a State reaching another while it goes finds it (or a fresh one,
  // dropped in turn), never a new context.
  while (!slots_.empty()) {
    Slot dying = std::move(slots_.back());
    slots_.pop_back();
    ++epoch_;
    dying.value.reset();
  }
}

OrvaneContext& OrvaneContext::Current() {
  if (!CurrentRef()) {
    CurrentRef().reset(new OrvaneContext());
    ++epoch_;
  }
  return *CurrentRef();
}

void OrvaneContext::Teardown() {
  if (!CurrentRef()) return;
  CurrentRef()->DropAll();
  CurrentRef().reset();
  ++epoch_;
}

}  // namespace Orvane

// The error policy: refused misuse leaves an error line and changes nothing; broken invariants
// reach the assert hook; the log capture stays bounded.
#include <gtest/gtest.h>

#include "engine/check.h"
#include "engine/engine.h"
#include "support/test_support.h"

using namespace eng;

namespace {

// Inheriting the engine fixture gives each test its own engine, so hierarchy changes do not carry
// over.
struct CheckTest : ::testing::Test, testing_support::EngineFixture {};

TEST_F(CheckTest, ParentingUnderItselfOrADescendantIsRefusedAndReported) {
  Object* root = engine().CreateObject("root");
  Object* child = engine().CreateObject("child", root);
  Object* grandchild = engine().CreateObject("grandchild", child);
  // The three targets cover the object itself, its direct child and a deeper descendant, so a
  // check of only the immediate parent or child would not pass.
  for (Object* under : {root, child, grandchild}) {
    SCOPED_TRACE(under->name());
    Log::Clear();
    root->SetParent(under);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(child->parent(), root);
    EXPECT_EQ(grandchild->parent(), child);
    EXPECT_TRUE(Log::Contains("\"root\" cannot be parented under", LogLevel::Error));
  }
  Frames(1);  // the hierarchy still runs
  grandchild->SetParent(nullptr);
  // The log was last cleared at the start of the third pass, so the single error counted here is
  // the refusal under "grandchild".
  EXPECT_EQ(Log::Count(LogLevel::Error), 1u) << "a lawful move is no misuse";
}

TEST(AssertHookTest, BrokenInvariantsReachTheHook) {
  EXPECT_THROW(Engine::Current(), testing_support::AssertionFailed) << "no engine exists";
  Engine first;
  Engine second;  // now the current one
  // Creating the second engine displaced the first, and the assert fires before the step changes
  // anything, which leaves frameCount at 0.
  EXPECT_THROW(first.Step(1.f / 60.f), testing_support::AssertionFailed);
  EXPECT_EQ(first.time().frameCount, 0);
}

TEST(AssertHookDeathTest, WithoutAHookAProgrammingErrorEndsTheProcess) {
  EXPECT_DEATH(
      {
        SetAssertHook({});
        Engine::Current();
      },
      "no engine is running");
}

TEST(LogCaptureTest, DropsTheOlderHalfWhenFull) {
  LogCapture capture;
  for (size_t i = 0; i <= LogCapture::kMaxLines; ++i) capture.Write(LogLevel::Info, std::to_string(i));
  ASSERT_EQ(capture.Lines().size(), LogCapture::kMaxLines / 2 + 1);
  EXPECT_EQ(capture.Lines().front().text, std::to_string(LogCapture::kMaxLines / 2));
  EXPECT_EQ(capture.Lines().back().text, std::to_string(LogCapture::kMaxLines));
}

}  // namespace

// Included ahead of every source of the suites built for wasm: wasm has no fork, so a death test
// cannot run; each one skips its case, with the reason, where its check would be.
#pragma once
#include <gtest/gtest.h>

#undef EXPECT_DEATH
#undef ASSERT_DEATH
#undef EXPECT_DEATH_IF_SUPPORTED
#undef ASSERT_DEATH_IF_SUPPORTED
#undef EXPECT_EXIT
#undef ASSERT_EXIT
#define RINGMERGE_NO_DEATH_TEST GTEST_SKIP() << "a death test needs fork, which wasm lacks"
#define EXPECT_DEATH(...) RINGMERGE_NO_DEATH_TEST
#define ASSERT_DEATH(...) RINGMERGE_NO_DEATH_TEST
#define EXPECT_DEATH_IF_SUPPORTED(...) RINGMERGE_NO_DEATH_TEST
#define ASSERT_DEATH_IF_SUPPORTED(...) RINGMERGE_NO_DEATH_TEST
#define EXPECT_EXIT(...) RINGMERGE_NO_DEATH_TEST
#define ASSERT_EXIT(...) RINGMERGE_NO_DEATH_TEST

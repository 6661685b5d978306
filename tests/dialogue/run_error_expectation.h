#pragma once
// EXPECT_RUN_ERROR(statement, message): the statement raises a run error with
// exactly this message. Anything else it throws goes on up to the test.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "state/run_error.h"

namespace spiraldo::testing {

template <typename Action>
::testing::AssertionResult raises_run_error(Action&& action, std::string_view expected) {
    try {
        action();
    } catch (const RunError& error) {
        if (error.text() == expected) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised \"" << error.text() << "\" instead of \"" << expected << "\"";
    }
    return ::testing::AssertionFailure() << "raised no run error, \"" << expected << "\" expected";
}

}  // namespace spiraldo::testing

// The failure shows the statement and what it raised.
#define EXPECT_RUN_ERROR(statement, message) \
    EXPECT_TRUE(::spiraldo::testing::raises_run_error([&] { statement; }, message))

#pragma once

// The helpers of tests and fuzzers live in ramivex::testing. Inside namespace ramivex that
// name hides GoogleTest's ::testing, so this directive lets `testing::Values` and its kin,
// written in a test inside namespace ramivex, still find GoogleTest's names. It needs no
// GoogleTest header: a fuzzer that includes a helper gets an empty namespace.
namespace testing {
}

namespace ramivex::testing {
using namespace ::testing;
}

// The bench program does not link the test support library (it brings its own test main), so the
// oracle it races against is compiled in here from the tests' source.
#include "support/PathFindingOracle.cpp"  // NOLINT(bugprone-suspicious-include)

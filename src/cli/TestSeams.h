#pragma once
// What the tool's own tests may change, honoured only in a build with the test suites
// (DEXORIN_BUILD_TESTS); a build without them ignores these variables:
//   DEXORIN_TEST_CHEAP_KEYS=1     keys for new passwords are made with the cheapest costs, so the
//                                 end-to-end tests do not wait half a second for each;
//   DEXORIN_TEST_PROCESS_COPY=F   when the program ends, its environment and its arguments as the
//                                 kernel shows them to other processes are copied to file F.

#include "core/catalog/Catalog.h"

namespace dexorin::cli {

// Sets catalog's costs for new keys, and arranges the copy at exit once per process.
void ApplyTestSeams(TCatalog& catalog);

} // namespace dexorin::cli

#pragma once
// Where the keyboard's Rename (F2) and Remove (Del) go. The idle update picks the context of the
// main-menu entries from the first enabled toolbar button, and enables them only from the tree's
// and the contents' buttons, so with the search results focused F2 and Del would act on the tree
// or do nothing. They act on the list that has the focus instead.

#include "core/browse/CommandStates.h"

namespace dexorin {

// With the search results focused: Rename and Remove act on the results (context 3) and are
// enabled exactly as the results toolbar's buttons are. Any other focus leaves states unchanged.
void AimAtFocusedResults(TCommandStates& states, TFocus focus);

} // namespace dexorin

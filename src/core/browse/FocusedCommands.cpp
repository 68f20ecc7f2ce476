/*
 * Points the Rename and Remove command states at the search results while that list has the focus.
 */
#include "core/browse/FocusedCommands.h"

namespace dexorin {

void AimAtFocusedResults(TCommandStates& states, TFocus focus)
{
    if (focus != TFocus::Results) return;
    states.RenameContext = states.RemoveContext = acResults;
    states.Rename = states.ResultsButtons.Rename;
    states.Remove = states.ResultsButtons.Remove;
}

} // namespace dexorin

/*
 * Gives the abstract base one out-of-line destructor for its derived actions.
 */
#include "Actions/ActionSO.h"

ActionSO::~ActionSO() = default;

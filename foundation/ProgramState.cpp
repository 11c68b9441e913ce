/*
 * Defines the one shared record, starting from its members' default values.
 */
#include "foundation/ProgramState.h"

ProgramStateRecord ProgramState;

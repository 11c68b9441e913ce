/*
 * Hands out the two version constants of the build as plain function results.
 */
#include "foundation/ProgramVersion.h"

int ProgramMajorVersion() {
    return ZEMBRA_VERSION_MAJOR;
}
int ProgramMinorVersion() {
    return ZEMBRA_VERSION_MINOR;
}

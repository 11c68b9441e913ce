// The main program's hs1 compiles the shared class here, so the connectors
// library carries its code (the members are defined in upload_server/hs1.h).
#include "connectors/hs1.h"

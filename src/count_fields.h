// The counts' names are public now, in tapewise/names.h; this stays only
// for the Python module, which includes it until it takes that header.
#ifndef TAPEWISE_COUNT_FIELDS_H
#define TAPEWISE_COUNT_FIELDS_H

#include "tapewise/names.h"

#endif  // TAPEWISE_COUNT_FIELDS_H

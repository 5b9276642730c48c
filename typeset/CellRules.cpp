// typeset/CellRules.cpp
// The walk is a template in CellRules.h; this unit checks that the header stands alone.
#include "typeset/CellRules.h"

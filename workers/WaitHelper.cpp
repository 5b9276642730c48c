// workers/WaitHelper.cpp
#include "workers/WaitHelper.h"

namespace waiting {

CSignal& Signal() {
    static CSignal s;
    return s;
}

}  // namespace waiting

// The event loop's interface lives with the loop core in support/, which the
// window module links too; the engine and the hosts know it by this name.
#pragma once
#include "support/event_loop.h"

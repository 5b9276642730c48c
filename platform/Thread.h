// platform/Thread.h
#pragma once

// Thread priorities on the scale the reader uses: 0 time-critical, 3 normal, 4 below
// normal, 7 idle. Linux lets an unprivileged thread lower its priority but never raise
// it again, so a worker sets its priority once, on its own thread, when it starts.
enum : int {
    kPriorityTimeCritical = 0,
    kPriorityNormal = 3,
    kPriorityBelowNormal = 4,
    kPriorityIdle = 7
};

// Applies the priority to the calling thread (as a nice value). False when the system
// refused, for example a raise without privilege; the thread then keeps its priority.
bool SetCurrentThreadPriority(int nPriority);

#pragma once
// How the programs' heap treats large blocks: pixel buffers (a menu row's snapshot while it is
// drawn, the groups cairo makes for see-through layers) come from the heap and freed ones stay
// in it for the next, instead of each being mapped fresh from the system, whose first touch of
// every page costs a fault (on some virtual machines more than the drawing itself). Set once,
// at the start of a program that shows a book; the benches set it as the programs do.
#include <malloc.h>

namespace hosts {

inline void useMemoryPolicy() {
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace hosts

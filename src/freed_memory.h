#ifndef KORVANADE_FREED_MEMORY_H
#define KORVANADE_FREED_MEMORY_H

// Giving freed memory back to the system, at the few points where the game frees large blocks
// (a title screen, an arena); never per frame, as it walks the whole heap.

#ifdef __GLIBC__
#include <malloc.h>
#endif

// glibc's allocator keeps the pages of freed heap blocks resident until the top of the heap is
// trimmed, and blocks in the middle of the heap never are: after a title screen or an arena has
// gone, its decoded images and the driver's copies would stay in the game's resident memory
// without this. Other C libraries have no malloc_trim.
inline void release_freed_memory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

#endif

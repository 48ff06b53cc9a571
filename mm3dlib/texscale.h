#ifndef MM3D_TEXSCALE_H
#define MM3D_TEXSCALE_H

#include "texture.h"

// True unless both sides are powers of two (0 counts as one).
bool texture_scale_need_scale(unsigned width, unsigned height);

// Resamples `data` so that each side is the nearest power of two (sides that are not powers of
// two stay at most 1024; ties keep the smaller one). Returns a new buffer (array new, owned by the
// caller) and writes the new sizes back; `data` is neither changed nor freed. Returns null and
// leaves the sizes alone when the buffer cannot be made.
unsigned char* texture_scale_auto(unsigned char* data, Texture::Format_e format, int& width,
                                  int& height);

// Resamples `data` (oldWidth x oldHeight) to newWidth x newHeight by nearest-neighbour sampling
// into a new buffer (array new, owned by the caller). Returns null for a negative size, for an
// empty or missing source that would have to be sampled, or when the buffer cannot be allocated.
unsigned char* texture_scale_size(unsigned char* data, Texture::Format_e format, int oldWidth,
                                  int oldHeight, int newWidth, int newHeight);

#endif

#ifndef KORVANADE_MM3D_TEXFILTERS_H
#define KORVANADE_MM3D_TEXFILTERS_H

// Registers the model library's image filter: PNG through the platform library's image loader.
// The texture manager owns the filter from then on. Returns 0.
int std_texture_filters_init();

#endif

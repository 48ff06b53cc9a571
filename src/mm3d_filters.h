#ifndef KORVANADE_MM3D_FILTERS_H
#define KORVANADE_MM3D_FILTERS_H

// Registers the model library's file filters, MM3D before MS3D. The filter registry owns them from
// then on. Returns 0.
int std_filters_init();

#endif

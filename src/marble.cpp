#include "marble.h"

Marble::Resolution Marble::res = Marble::MEDIUM;

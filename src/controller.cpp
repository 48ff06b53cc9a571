#include "controller.h"
Controller::Controller(int p) : player(p) {}

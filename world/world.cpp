#include "world/world.h"

World world;

World ConstructWorld() { return World{}; }

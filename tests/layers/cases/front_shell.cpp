#include "shell/Game.h"

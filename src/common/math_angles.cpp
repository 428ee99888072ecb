#include "common/math_angles.h"

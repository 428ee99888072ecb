#include "common/matrices.h"

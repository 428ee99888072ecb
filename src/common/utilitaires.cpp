#include "common/utilitaires.h"

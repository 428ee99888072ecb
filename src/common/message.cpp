#include "common/message.h"

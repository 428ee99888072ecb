#include "common/field_commit_widget.h"

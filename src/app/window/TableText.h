#pragma once

// tableText now lives with the files' texts, where the command line reaches it too.
#include "io/TableText.h"

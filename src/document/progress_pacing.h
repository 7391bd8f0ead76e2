// src/document/progress_pacing.h: the program-wide pacing of status texts and progress bars (kept with
// the busy popup in the toolkit, so that its lists can pace their own long loops).
#pragma once

#include "toolkit/progress_pacing.h"

// Progress of a render: the dispatcher's report after each finished task (at most once per
// second of the job clock), counted in the passes the dispatch's parameters carry.
#pragma once

#include "image/Job.h"
#include "image/JobServices.h"

namespace corvantix {

// A final render shows 2 % at once; the next task's report waits a second from now.
void reportProgressStart(const JobServices& host);

// Lets the first finished task of a dispatch report at once.
void restartProgressClock(const JobServices& host);
// Called after every finished task.
void reportTaskProgress(const JobParameters& parameters, const JobServices& host);

}  // namespace corvantix

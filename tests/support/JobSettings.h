// The settings a test starts its jobs from, and beside them what the command that
// starts a job would have chosen: where it writes and, for a compression, the
// archive's name and which command chose the sources. The helpers put those into
// the job's request, as the main window's commands do.
#pragma once

#include "AppSettings.h"
#include "CompressRequest.h"
#include "JobRequest.h"

namespace bftest {

struct JobSettings : CAppSettings {
  JobOutput output;
  short nSource = 0;  // a CompressSource; 0 for the text encoders, which ask nothing of it
};

}  // namespace bftest

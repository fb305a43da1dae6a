// The exit code of an unattended run (one that ends through the "c"
// switch) and the line that tells it on standard error:
//   0 every requested output was completed (or nothing was requested)
//   1 the job failed or was aborted
//   2 an output was skipped at the overwrite question
//   3 completed, but unreadable input bytes were skipped
#pragma once

#include <optional>
#include <string>

#include "job/ConversionJob.h"

int ExitCodeFor(std::optional<ConversionOutcome> outcome);
std::string ExitLine(std::optional<ConversionOutcome> outcome);

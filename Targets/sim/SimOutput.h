#pragma once
// What the simulator leaves in its output folder: a CSV per run, one report of milestones and stalls,
// and one chart, a self-contained HTML page.
#include <iosfwd>
#include <string>
#include <vector>

#include "Targets/sim/RunResult.h"

void WriteCsv(const RunResult& run, std::ostream& out);
void WriteReport(const std::vector<RunResult>& runs, std::ostream& out);
void WriteChart(const std::vector<RunResult>& runs, const std::string& title, std::ostream& out);

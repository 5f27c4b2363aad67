#pragma once
// Every benchmark `make bench` runs, one file each. Each prints a heading
// and its figures, every figure beside a baseline measured in the same run,
// with the harness of bench/harness.h. To add one, see trevol_bench.cc.

namespace trevol::bench {

void benchmarkIndexBuild();
void benchmarkAhnentafelChart();
void benchmarkNameSearch();
void benchmarkDescendantChart();
void benchmarkTerminal();
void benchmarkExport();
void benchmarkPrinter();
void benchmarkPrograms();
void benchmarkCollapseCount();

}  // namespace trevol::bench

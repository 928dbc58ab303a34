#pragma once

#include <string>
#include <vector>

namespace kavelo::bench {

// Peak memory of a child process, as wait4 reports it (ru_maxrss). Linux
// carries the peak of the address space a process had before exec into the
// program it runs, so a child started from the benchmark process itself
// would report at least the benchmark's own peak. The children are started
// instead by a launcher process forked first thing in main, while the
// benchmark is still small.

// Forks the launcher; call before anything else in main.
void StartLauncher();

struct ChildRun {
    int exitStatus = -1;  // -1: did not exit normally
    double peakMiB = 0;
};

// Runs program with args (argv[1] on) through the launcher, its standard
// output discarded, and waits for it.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& args);

}  // namespace kavelo::bench

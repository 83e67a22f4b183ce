// A benchmark main that, after the usual report, prints the ratio of each named pair of rows
// run in this same process: peer time / our time, so above 1 means ours is faster. CPU time
// where both rows ran here (a shared machine's preemption inflates only wall time); wall time
// where the peer was timed by its own runner (manual time). Run with
// --benchmark_repetitions=5 on a shared machine: each row's best repetition is taken.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench_ratio {

struct Pair {
    std::string label;
    std::string ours;  // the full row names as Google Benchmark prints them
    std::string peer;
};

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                // With --benchmark_repetitions the best run counts, as the peer runners take theirs.
                keep(real, r.benchmark_name(), r.GetAdjustedRealTime());
                keep(cpu, r.benchmark_name(), r.GetAdjustedCPUTime());
            }
        ConsoleReporter::ReportRuns(runs);
    }
    static void keep(std::map<std::string, double>& m, const std::string& name, double t) {
        auto [it, fresh] = m.emplace(name, t);
        if (!fresh && t < it->second) it->second = t;
    }
    std::map<std::string, double> real, cpu;
};

// The command line with repeated, interleaved rounds added unless it sets them itself:
// `repetitions` is the whole option, "--benchmark_repetitions=N". The texts must outlive main.
inline std::vector<char*> interleaved_rounds(int argc, char** argv, char* repetitions) {
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    bool repeated = false, interleaved = false;
    for (int i = 1; i < argc; ++i) {
        repeated = repeated || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        interleaved = interleaved || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    }
    if (!repeated) args.push_back(repetitions);
    if (!interleaved) args.push_back(interleaving);
    return args;
}

// `after`, when given, prints more once the ratio lines are out (paired rounds' records, say).
inline int main(int argc, char** argv, const std::vector<Pair>& pairs, void (*after)() = nullptr) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\n%-56s %10s\n", "ratio (peer time / our time)", "ratio");
    for (const Pair& p : pairs) {
        const bool manual = p.peer.find("manual_time") != std::string::npos;
        const std::map<std::string, double>& times = manual ? recorder.real : recorder.cpu;
        auto o = times.find(p.ours), q = times.find(p.peer);
        if (o == times.end() || q == times.end() || o->second <= 0) continue;
        std::printf("%-56s %10.3f\n", p.label.c_str(), q->second / o->second);
    }
    if (after) after();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_ratio

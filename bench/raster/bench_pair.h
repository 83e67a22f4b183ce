// Paired rounds against a peer that lives in a Python process: the process (peer_server.py's
// serve loop) is started once and kept; each round of a paired row runs our work once, then
// asks the peer for one run of its job, so both sides meet the same machine load round by
// round. Both are CPU time of their whole process (the peer's threads included; the runners
// pin the libraries to one thread, as ours runs). After the usual report, main prints each
// row's median times and the ratio peer / ours of the medians (above 1: ours faster), with the
// spread of the rounds' own ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace bench_pair {

// Rounds a paired row runs after its unrecorded warm-up round.
constexpr int kRounds = 9;

inline double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One peer process spoken to through its standard input and output: a job name a line in, its
// CPU seconds a line out ("ready" first, once the runner has made its pages).
class Peer {
public:
    explicit Peer(const std::vector<std::string>& argv) {
        // Close-on-exec, so a runner holds no other runner's pipes open; dup2 clears it on 0 and 1.
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
        if (rc != 0) {
            pid_ = -1;
            return;
        }
        ready_ = answer() == "ready";
    }
    ~Peer() {
        if (to_) std::fclose(to_);  // the runner ends at the end of its input
        if (from_) std::fclose(from_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool ready() const { return ready_; }
    // The CPU seconds of one run of job; negative when the runner has no such job or is gone.
    double run(const std::string& job) {
        const std::string a = ask(job);
        return a.empty() || a == "unknown" ? -1.0 : std::atof(a.c_str());
    }
    // A line the runner answers to "?name" (a count it checked, say); empty when it has none.
    std::string info(const std::string& name) { return ask("?" + name); }

private:
    std::string ask(const std::string& line) {
        if (!ready_) return {};
        std::fprintf(to_, "%s\n", line.c_str());
        std::fflush(to_);
        return answer();
    }
    std::string answer() {
        char buf[256];
        if (!from_ || !std::fgets(buf, sizeof buf, from_)) {
            ready_ = false;
            return {};
        }
        std::string s(buf);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }

    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
    bool ready_ = false;
};

// A runner script under /usr/bin/python3 with its arguments.
inline std::vector<std::string> python(const std::string& script, std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"/usr/bin/python3", script});
    return args;
}

struct Record {
    std::string label;
    std::vector<double> ours, peer;
};

inline std::vector<Record>& records() {
    static std::vector<Record> r;
    return r;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The body of a paired row registered with ->Iterations(kRounds)->UseManualTime(): its
// reported time is ours; the peer's median and the ratio are its counters.
inline void rounds(benchmark::State& state, const std::string& label, Peer& peer, const std::string& job,
                   const std::function<void()>& ours) {
    if (!peer.ready()) {
        state.SkipWithError("the peer runner did not start");
        return;
    }
    ours();
    if (peer.run(job) < 0) {
        state.SkipWithError(("the peer runner has no job " + job).c_str());
        return;
    }
    Record r{label, {}, {}};
    for (auto _ : state) {
        const double t = cpu_seconds();
        ours();
        const double mine = cpu_seconds() - t;
        state.SetIterationTime(mine);
        const double theirs = peer.run(job);
        if (theirs < 0) {
            state.SkipWithError("the peer runner stopped");
            return;
        }
        r.ours.push_back(mine);
        r.peer.push_back(theirs);
    }
    state.counters["peer_ms"] = median(r.peer) * 1e3;
    state.counters["ratio"] = median(r.peer) / median(r.ours);
    state.SetLabel(label);
    records().push_back(std::move(r));
}

inline void print_records() {
    std::printf("\n%-72s %9s %9s %7s %13s\n", "paired rounds (CPU time, median)", "ours ms", "peer ms", "ratio",
                "round ratios");
    for (const Record& r : records()) {
        std::vector<double> q;
        for (size_t i = 0; i < r.ours.size(); ++i) q.push_back(r.ours[i] > 0 ? r.peer[i] / r.ours[i] : 0);
        const double o = median(r.ours), p = median(r.peer);
        std::printf("%-72s %9.2f %9.2f %7.3f %6.2f-%-6.2f\n", r.label.c_str(), o * 1e3, p * 1e3, o > 0 ? p / o : 0.0,
                    *std::min_element(q.begin(), q.end()), *std::max_element(q.begin(), q.end()));
    }
}

inline int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    print_records();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_pair

// What the device-probe stand-in shows its tests beyond the interface devoptions calls: how many
// objects it handed out and how many came back, the log lines written to it, and a script that
// answers requests in place of the network (for fuzzing devoptions with arbitrary cells).
#pragma once

#include "sond_probe.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace devprobe {

struct Counts {
    long created = 0;
    long released = 0;
};

struct LogLine {
    std::string module;
    int level = 0;
    std::string text;
    int32_t value = 0;
    bool operator==(const LogLine&) const = default;
};

// A value as an agent answered it.
struct Value {
    enum Type { Null, Integer, Unsigned, Octets, Oid } type = Null;
    int64_t number = 0;
    std::string bytes;  // octets, or the dotted identifier of an Oid value
};

struct Cell {
    std::string oid;  // dotted, without a leading dot
    Value value;
};

struct Answer {
    std::string address;
    std::vector<Cell> cells;
};

// Where a request goes and what it asks.
struct Request {
    std::string address;
    int protocol = 0;
    std::string community;  // empty: none set (the default community is sent)
    uint32_t timeoutMs = 0;
    uint32_t retries = 0;
    std::vector<std::pair<std::string, bool>> oids;  // identifier, scalar flag
};

// Answers in place of the network; each returns a result code and fills its answer.
struct Script {
    std::function<NSondResult::ECode(const Request&, std::vector<Cell>&)> get;
    std::function<NSondResult::ECode(const Request&, const std::string& firstColumn,
                                     std::vector<std::vector<Cell>>& rows)> table;
    std::function<NSondResult::ECode(const Request&, std::vector<Answer>&)> broadcast;
};

extern "C++" {
__attribute__((visibility("default"))) Counts counts();
__attribute__((visibility("default"))) std::vector<LogLine> logLines();
__attribute__((visibility("default"))) void clearLog();
// An empty script sends to the simulated agents again.
__attribute__((visibility("default"))) void setScript(Script script);
}

}  // namespace devprobe

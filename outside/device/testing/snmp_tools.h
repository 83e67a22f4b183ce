// Test helper: net-snmp's own command-line tools asking a simulated device's agent, as the
// independent reading that devprobe's and devoptions' answers are compared with.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace m714e::test {

// "identifier value" lines of snmpwalk or snmpget -v2c (or the `version` given) on
// 127.0.0.1:port, numeric identifiers with their leading dot, texts without their quotes; octets
// as hex pairs with `hex`. `quick` waits 300 ms once, for a question that is meant to go
// unanswered.
inline std::vector<std::pair<std::string, std::string>> snmpTool(const char* tool, unsigned port,
                                                                 const std::string& community,
                                                                 const std::string& oid, bool hex = false,
                                                                 bool quick = false, const char* version = "-v2c") {
    const std::string command = std::string("env MIBS= timeout 20 ") + tool + " " + version +
                                (quick ? " -t 0.3 -r 0 -Oqn -Ot" : " -t 2 -r 1 -Oqn -Ot") +
                                (hex ? " -Ox" : "") + " -c '" + community + "' 127.0.0.1:" + std::to_string(port) +
                                " " + oid + " 2>/dev/null";
    std::vector<std::pair<std::string, std::string>> out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        // Long hex values go on over further lines.
        if (!s.empty() && s[0] != '.' && !out.empty()) {
            auto& v = out.back().second;
            v += " " + (s.back() == '"' ? s.substr(0, s.size() - 1) : s);
            while (!v.empty() && v.back() == ' ') v.pop_back();
            continue;
        }
        const size_t blank = s.find(' ');
        std::string value = blank == std::string::npos ? std::string() : s.substr(blank + 1);
        if (!value.empty() && value.front() == '"') value.erase(0, 1);
        if (!value.empty() && value.back() == '"') value.pop_back();
        while (!value.empty() && value.back() == ' ') value.pop_back();
        // The agent's exceptions are no values.
        if (value.rfind("No Such", 0) == 0 || value.rfind("No more variables", 0) == 0) continue;
        out.push_back({s.substr(0, blank), value});
    }
    ::pclose(p);
    return out;
}

inline std::vector<std::pair<std::string, std::string>> snmpWalk(unsigned port, const std::string& community,
                                                                 const std::string& oid, bool hex = false,
                                                                 bool quick = false) {
    return snmpTool("snmpwalk", port, community, oid, hex, quick);
}

// The value of one object, or "" when the agent gave none.
inline std::string snmpGet(unsigned port, const std::string& community, const std::string& oid, bool hex = false) {
    auto got = snmpTool("snmpget", port, community, oid, hex);
    return got.size() == 1 ? got[0].second : std::string();
}

}  // namespace m714e::test

// Test helper: a device-probe script that answers from a simulated device's agent state in the
// test's own process, as the real agent would (the same objects, get-next order, rows keyed by
// the first column), so that cases needing odd device values need no agent of their own.
#pragma once

#include "agent_state.h"
#include "devprobe_testing.h"

#include <string>
#include <vector>

namespace m714e::test {

inline devprobe::Value scriptedValue(const device::AgentObject& o) {
    devprobe::Value v;
    if (o.type == "integer") v.type = devprobe::Value::Integer, v.number = std::stoll(o.value);
    else if (o.type == "gauge") v.type = devprobe::Value::Unsigned, v.number = std::stoll(o.value);
    else if (o.type == "objectid") v.type = devprobe::Value::Oid, v.bytes = o.value.substr(1);
    else {
        v.type = devprobe::Value::Octets;
        for (size_t i = 0; i + 1 < o.value.size(); i += 3) v.bytes += char(std::stoi(o.value.substr(i, 2), nullptr, 16));
    }
    return v;
}

// Answers every request from `state`, as an agent of `community` (empty: any).
inline devprobe::Script scriptedAgent(const device::AgentState& state, std::string community = {}) {
    auto objects = std::make_shared<std::vector<device::AgentObject>>(state.objects());
    auto allowed = [community](const devprobe::Request& r) { return community.empty() || r.community == community; };
    devprobe::Script s;
    s.get = [objects, allowed](const devprobe::Request& r, std::vector<devprobe::Cell>& out) {
        if (!allowed(r)) return NSondResult::eTimeout;
        for (const auto& [oid, scalar] : r.oids) {
            const std::string want = "." + oid + (scalar ? ".0" : "");
            devprobe::Cell cell{want.substr(1), {}};
            for (const auto& o : *objects)
                if (o.oid == want) cell.value = scriptedValue(o);
            out.push_back(cell);
        }
        return NSondResult::eOk;
    };
    s.table = [objects, allowed](const devprobe::Request& r, const std::string&,
                                 std::vector<std::vector<devprobe::Cell>>& rows) {
        if (!allowed(r)) return NSondResult::eTimeout;
        std::vector<std::vector<std::pair<std::string, devprobe::Cell>>> columns;
        for (const auto& [oid, scalar] : r.oids) {
            const std::string prefix = "." + oid + ".";
            columns.emplace_back();
            for (const auto& o : *objects)
                if (o.oid.compare(0, prefix.size(), prefix) == 0)
                    columns.back().push_back({o.oid.substr(prefix.size()), {o.oid.substr(1), scriptedValue(o)}});
        }
        for (const auto& [index, first] : columns.at(0)) {
            std::vector<devprobe::Cell> row{first};
            for (size_t c = 1; c < columns.size(); ++c) {
                devprobe::Cell cell{r.oids[c].first + "." + index, {}};
                for (const auto& [i, found] : columns[c])
                    if (i == index) cell = found;
                row.push_back(cell);
            }
            rows.push_back(row);
        }
        return NSondResult::eOk;
    };
    return s;
}

}  // namespace m714e::test

// A batch of cases for a Python reference model: inputs are written to a folder under the
// test's host root, the model (a script taking that folder) runs once for the batch, and each
// case's output is read back by name. The model reads <folder>/cases.txt, one case a line
// ("<name> <kind> <arguments...>"), with its input in <folder>/<name>.in, and writes
// <folder>/<name>.out.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"
#include "test_python.h"

namespace m714e::test {

class ModelBatch {
public:
    // script: the model's path, run under Debian's /usr/bin/python3.
    ModelBatch(const std::string& name, std::string script)
        : dir_(std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / ("model-" + name)), script_(std::move(script)) {
        std::filesystem::create_directories(dir_);
    }
    // arguments: the kind's words after the kind, as the model lists them.
    void add(const std::string& name, const std::string& kind, const std::string& arguments,
             const std::vector<unsigned char>& input) {
        cases_ += name + " " + kind + " " + arguments + "\n";
        put(dir_ / (name + ".in"), std::string(input.begin(), input.end()));
    }
    // Runs the model over every case added; false (with a failure) when it did not finish.
    bool run() {
        put(dir_ / "cases.txt", cases_);
        const std::string cmd = "/usr/bin/python3 " + script_ + " '" + dir_.string() + "'";
        const int status = shell(cmd);
        EXPECT_EQ(status, 0) << cmd;
        return status == 0;
    }
    std::vector<unsigned char> out(const std::string& name) const {
        const std::string s = slurp(dir_ / (name + ".out"));
        return std::vector<unsigned char>(s.begin(), s.end());
    }

private:
    std::filesystem::path dir_;
    std::string script_;
    std::string cases_;
};

}  // namespace m714e::test

// A batch of cases for filter_model.py, the numpy reference of the filter's kernels: inputs
// are written to a folder under the test's host root, the model runs once for the batch, and
// each case's output is read back by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"
#include "test_python.h"

#ifndef M714E_FILTER_TEST_DIR
#error "M714E_FILTER_TEST_DIR names the test folder"
#endif

namespace filter_test {

class ModelBatch {
public:
    // script: the model file in the test folder that reads the batch.
    explicit ModelBatch(const std::string& name, const std::string& script = "filter_model.py")
        : dir_(std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / ("model-" + name)), script_(script) {
        std::filesystem::create_directories(dir_);
    }
    // arguments: the kind's words after the kind, as filter_model.py lists them.
    void add(const std::string& name, const std::string& kind, const std::string& arguments,
             const std::vector<unsigned char>& input) {
        cases_ += name + " " + kind + " " + arguments + "\n";
        m714e::test::put(dir_ / (name + ".in"), std::string(input.begin(), input.end()));
    }
    // Runs the model over every case added; false (with a failure) when it did not finish.
    bool run() {
        m714e::test::put(dir_ / "cases.txt", cases_);
        const std::string cmd =
            std::string("/usr/bin/python3 " M714E_FILTER_TEST_DIR "/") + script_ + " '" + dir_.string() + "'";
        const int status = m714e::test::shell(cmd);
        EXPECT_EQ(status, 0) << cmd;
        return status == 0;
    }
    std::vector<unsigned char> out(const std::string& name) const {
        const std::string s = m714e::test::slurp(dir_ / (name + ".out"));
        return std::vector<unsigned char>(s.begin(), s.end());
    }

private:
    std::filesystem::path dir_;
    std::string script_;
    std::string cases_;
};

}  // namespace filter_test

// A batch of cases for filter_model.py, the numpy reference of the filter's kernels: inputs
// are written to a folder under the test's host root, the model runs once for the batch, and
// each case's output is read back by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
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
        names_.push_back(name);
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

    const std::vector<std::string>& names() const { return names_; }

private:
    std::filesystem::path dir_;
    std::string script_;
    std::string cases_;
    std::vector<std::string> names_;
};

// One batch per model script for the whole test program, so that the model starts once: each
// test file enrolls a function that adds its cases, and the first test to ask runs every
// enrolled function and then the model.
class SharedModel {
public:
    using Cases = void (*)(ModelBatch&);
    static SharedModel& of(const std::string& script) {
        static std::map<std::string, std::unique_ptr<SharedModel>> all;
        std::unique_ptr<SharedModel>& m = all[script];
        if (!m) m.reset(new SharedModel(script));
        return *m;
    }
    bool enroll(Cases cases) {
        cases_.push_back(cases);
        return true;
    }
    // False (with a failure) when the model did not finish, now or the first time.
    bool run() {
        if (!ran_) {
            // The batch lives in the first asking test's host root, which goes with that test:
            // the outputs are kept here.
            ran_ = true;
            ModelBatch batch("shared-" + std::filesystem::path(script_).stem().string(), script_);
            for (Cases c : cases_) c(batch);
            ok_ = batch.run();
            if (ok_)
                for (const std::string& name : batch.names()) outputs_[name] = batch.out(name);
        }
        EXPECT_TRUE(ok_) << script_;
        return ok_;
    }
    std::vector<unsigned char> out(const std::string& name) const {
        const auto it = outputs_.find(name);
        return it == outputs_.end() ? std::vector<unsigned char>() : it->second;
    }

private:
    explicit SharedModel(const std::string& script) : script_(script) {}
    std::string script_;
    std::vector<Cases> cases_;
    std::map<std::string, std::vector<unsigned char>> outputs_;
    bool ran_ = false, ok_ = false;
};

}  // namespace filter_test

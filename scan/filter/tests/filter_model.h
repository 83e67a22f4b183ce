// A batch of cases for a numpy reference of the filter's stages (filter_model.py, unless another
// script of the test folder is named): inputs are written to a folder under the test's host
// root, the model runs once for the batch, and each case's output is read back by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test_model_batch.h"

#ifndef M714E_FILTER_TEST_DIR
#error "M714E_FILTER_TEST_DIR names the test folder"
#endif

namespace filter_test {

// The batch of a model of the test folder.
class ModelBatch : public m714e::test::ModelBatch {
public:
    // script: a model beside the tests, filter_model.py unless a test names another.
    explicit ModelBatch(const std::string& name, const std::string& script = "filter_model.py")
        : m714e::test::ModelBatch(name, std::string(M714E_FILTER_TEST_DIR "/") + script) {}
    // As the batch's own, keeping the names of the cases added.
    void add(const std::string& name, const std::string& kind, const std::string& arguments,
             const std::vector<unsigned char>& input) {
        m714e::test::ModelBatch::add(name, kind, arguments, input);
        names_.push_back(name);
    }
    const std::vector<std::string>& names() const { return names_; }

private:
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

// A batch of cases for a numpy reference of the filter's stages (filter_model.py, unless another
// script of the test folder is named): inputs are written to a folder under the test's host
// root, the model runs once for the batch, and each case's output is read back by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
};

}  // namespace filter_test

// A batch of cases for filter_model.py, the numpy reference of the filter's kernels: inputs
// are written to a folder under the test's host root, the model runs once for the batch, and
// each case's output is read back by name.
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

// The batch of filter_model.py.
class ModelBatch : public m714e::test::ModelBatch {
public:
    explicit ModelBatch(const std::string& name)
        : m714e::test::ModelBatch(name, M714E_FILTER_TEST_DIR "/filter_model.py") {}
};

}  // namespace filter_test

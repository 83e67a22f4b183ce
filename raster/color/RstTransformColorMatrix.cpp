// RstTransformColorMatrix: checks the source against the matrix, then builds the stage.
#include "RstTransformColorMatrix.h"

#include <memory>
#include <new>

#include "CtMatrix.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"

RstRead* RstTransformColorMatrix::create(RstRead* source, const RstMatrixD& matrix,
                                         const RstColorType* color_type) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstTransformColorMatrix::create()");
        return nullptr;
    }
    RstColorAttributes attributes(source);
    const int64_t expected = static_cast<int64_t>(matrix.columns) - (matrix.affine ? 1 : 0);
    if (attributes.output_channels() != expected) {
        rst_report(RST_ERROR_ARGUMENT, "RstTransformColorMatrix::create()");
        return nullptr;
    }
    if (attributes.output_bits() <= 1) {
        rst_report(RST_ERROR_UNSUITABLE, "RstTransformColorMatrix::create()");
        return nullptr;
    }
    if (matrix.is_identity()) {
        guard.disarm();
        return source;
    }
    std::unique_ptr<ColorTransformer> transformer(rst_create_matrix_transformer(attributes, matrix));
    if (!transformer) return nullptr;
    auto* stage = new (std::nothrow) RstTransformColorMatrix(source, transformer.get(), color_type);
    if (stage) transformer.release();
    return rst_create_end(stage, guard);
}

// The per-block and per-MCU kernels of the JPEG encoder, in portable C++ and in AVX2 forms that
// give the same bytes: colour conversion and downsampling of one MCU into level-shifted blocks,
// the forward DCT with quantisation, and the baseline Huffman coder of one block with 0xFF byte
// stuffing.
#pragma once

#include <cstddef>
#include <cstdint>

// One quantisation table in the DCT's own scaling and transposed order: the reciprocal of each
// step, folded with the transform's per-row and per-column factors.
struct JpegForwardQuant {
    float divisors[64];
};

void jpeg_forward_quant_init(JpegForwardQuant* quant, const uint32_t* natural_table);

// The 4:1:1 road: one interleaved row into three planes, converted from RGB with the 12-bit
// JFIF coefficients when asked; and the chroma planes' horizontal averaging by four.
void jpeg_split_planes(const uint8_t* row, uint32_t width, bool convert, uint8_t* p0, uint8_t* p1, uint8_t* p2);
void jpeg_average_horizontal4(const uint8_t* in, uint8_t* out, size_t out_width);

// Bits waiting to become bytes: fewer than eight of them at the top of bits, zeros below. The
// whole bytes go to out unstuffed, as each code is put: eight bytes are stored and out moves on
// by the whole ones, so no test is taken a code; jpeg_stuff_bytes then puts a 0x00 after each
// 0xFF.
struct JpegBitWriter {
    uint64_t bits = 0;
    int count = 0;
    uint8_t* out = nullptr;
};

// The most unstuffed bytes one block can code to, and the eight past its end the last store
// may write.
constexpr size_t kJpegMaxBlockBytes = 1024;
// Fills the last byte with 1-bits and writes it.
void jpeg_flush_bits(JpegBitWriter& writer);
// The n unstuffed bytes at in to out (room for 2n), each 0xFF followed by a stuffed 0x00; the
// end of what was written.
uint8_t* jpeg_stuff_bytes(const uint8_t* in, size_t n, uint8_t* out);

// A code array ([symbol] = {length, code}) with each symbol's extra bits made room for: [symbol]
// = {length + size, code << size}, size the symbol's low four bits, so a value's bits are put
// with its code in one. sized holds as many entries as codes.
void jpeg_size_codes(const int32_t (*codes)[2], int symbols, int32_t (*sized)[2]);

// What one component's blocks are coded with: its DC predictor and its sized DC and AC code
// arrays.
struct JpegBlockCoding {
    int32_t* last_dc;
    const int32_t (*dc)[2];
    const int32_t (*ac)[2];
};

// One block of the level-shifted samples in raster order.
void jpeg_load_plane_block(const uint8_t* plane, size_t stride, int16_t* block);

// The per-block kernels, in one table per instruction set; the encoder picks one at creation.
struct JpegKernels {
    // Forward DCT of 64 level-shifted samples (raster order) and quantisation to rounded
    // coefficients, kept transposed (horizontal frequency major) as encode reads them.
    void (*fdct_quantize)(const int16_t* samples, const JpegForwardQuant& quant, int16_t* coefficients);
    // MCU loaders over a plane (one byte per sample, stride bytes per row) or an interleaved
    // buffer of unconverted components (3 bytes per pixel). Blocks come out level-shifted
    // (sample - 128), raster order. h and v are the luminance sampling factors (1 or 2): the MCU
    // covers 8h × 8v pixels, luminance blocks left to right then top to bottom, chroma averaged
    // over h × v pixels.
    void (*load_gray)(const uint8_t* source, size_t stride, int16_t* block);
    // load_gray and fdct_quantize in one, the samples taken straight from the plane.
    void (*fdct_quantize_gray)(const uint8_t* source, size_t stride, const JpegForwardQuant& quant,
                               int16_t* coefficients);
    void (*load_sample_down)(const uint8_t* source, size_t stride, int h, int v, int16_t* y, int16_t* cb, int16_t* cr);
    // RGB is converted as rows come in: one interleaved row into Y, Cb and Cr planes with the
    // JFIF equations in 16-bit fixed point; then per MCU a chroma block is the plane's samples
    // averaged over h × v (1 or 2 each), level-shifted, as load_sample_down averages.
    void (*split_ycc)(const uint8_t* rgb, size_t width, uint8_t* y, uint8_t* cb, uint8_t* cr);
    void (*load_chroma)(const uint8_t* plane, size_t stride, int h, int v, int16_t* block);
    // Codes one quantised block against the sized DC and AC code arrays (jpeg_size_codes) and
    // the component's DC predictor; at most kJpegMaxBlockBytes bytes.
    void (*encode_block)(JpegBitWriter& writer, const int16_t* coefficients, int32_t* last_dc, const int32_t (*dc)[2],
                         const int32_t (*ac)[2]);
    // encode_block over count blocks in a row, block k with coding[components[k]]: the same
    // bits, the pending ones kept in registers from one block to the next; at most
    // count · kJpegMaxBlockBytes bytes.
    void (*encode_blocks)(JpegBitWriter& writer, const int16_t (*blocks)[64], const int* components, int count,
                          const JpegBlockCoding* coding);
    const char* name;
};

// The AVX2 build where the processor has it and M714E_SIMD allows it, else the portable one.
const JpegKernels& jpeg_kernels();
// For tests that set both builds side by side in one process: encoders made while it is on
// take the portable kernels.
void jpeg_force_portable_kernels(bool force);
const JpegKernels& jpeg_portable_kernels();
// None where this build or processor has no AVX2.
const JpegKernels* jpeg_avx2_kernels();

// The zigzag sequence in the kernels' transposed coefficient order.
inline constexpr uint8_t kJpegZigzagTransposed[64] = {
    0,  8,  1,  2,  9,  16, 24, 17, 10, 3,  4,  11, 18, 25, 32, 40, 33, 26, 19, 12, 5,  6,
    13, 20, 27, 34, 41, 48, 56, 49, 42, 35, 28, 21, 14, 7,  15, 22, 29, 36, 43, 50, 57, 58,
    51, 44, 37, 30, 23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63};

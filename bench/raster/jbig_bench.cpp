// T.85 encode and decode of an A4 text page at 300 dpi, typical prediction on and off: our
// JBIG codec beside jbigkit's T.85 coder (jbg85_*) in the same run, over the same page.
#include <benchmark/benchmark.h>

// jbigkit's header declares C functions without saying so.
extern "C" {
#include <jbig85.h>
}

#include <cstring>
#include <vector>

#include "bilevel_page.h"
#include "jbig_codec.h"

namespace {

using bilevel_page::kHeight;
using bilevel_page::kStride;
using bilevel_page::kWidth;
using bilevel_page::page;

using Bytes = std::vector<uint8_t>;

void our_sink(JbigCodec*, int b, void* user) { static_cast<Bytes*>(user)->push_back(uint8_t(b)); }

Bytes our_encode(uint32_t options) {
    static JbigCodec codec;
    Bytes out;
    out.reserve(1 << 20);
    jbig_init_encoder(&codec, JBIG_MODE_T85, JBIG_CHECK_VERSION, JBIG_CHECK_KIND, sizeof codec);
    jbig_set_size(&codec, kWidth, kHeight);
    jbig_set_options(&codec, options);
    jbig_set_output(&codec, &our_sink, &out);
    jbig_write_header(&codec);
    jbig_start(&codec);
    for (uint32_t y = 0; y < kHeight; ++y) jbig_encode_line(&codec, page().data() + size_t(y) * kStride);
    jbig_finish(&codec);
    return out;
}

void kit_sink(unsigned char* start, size_t len, void* file) {
    Bytes* out = static_cast<Bytes*>(file);
    out->insert(out->end(), start, start + len);
}

Bytes kit_encode(int options) {
    jbg85_enc_state s;
    Bytes out;
    out.reserve(1 << 20);
    jbg85_enc_init(&s, kWidth, kHeight, &kit_sink, &out);
    jbg85_enc_options(&s, options, 128, 0);
    const uint8_t* rows = page().data();
    for (uint32_t y = 0; y < kHeight; ++y)
        jbg85_enc_lineout(&s, const_cast<uint8_t*>(rows + size_t(y) * kStride),
                          y > 0 ? const_cast<uint8_t*>(rows + size_t(y - 1) * kStride) : nullptr,
                          y > 1 ? const_cast<uint8_t*>(rows + size_t(y - 2) * kStride) : nullptr);
    return out;
}

struct Source {
    const Bytes* data;
    size_t pos;
};

int our_source(JbigCodec* codec, void* user) {
    Source* s = static_cast<Source*>(user);
    if (s->pos >= s->data->size()) {
        jbig_fail(codec, JBIG_ERR_IO);
        return 0;
    }
    return (*s->data)[s->pos++];
}

uint32_t our_decode(const Bytes& data, uint8_t* line) {
    static JbigCodec codec;
    Source src{&data, 0};
    jbig_init_decoder(&codec, JBIG_MODE_T85, JBIG_CHECK_VERSION, JBIG_CHECK_KIND, sizeof codec);
    jbig_set_input(&codec, &our_source, &src);
    jbig_read_header(&codec);
    jbig_start(&codec);
    uint32_t lines = 0;
    while (jbig_line(&codec) < jbig_height(&codec) && jbig_decode_line(&codec, line) == 0) ++lines;
    jbig_finish(&codec);
    return lines;
}

int kit_line(const jbg85_dec_state*, unsigned char*, size_t, unsigned long, void* file) {
    ++*static_cast<uint32_t*>(file);
    return 0;
}

uint32_t kit_decode(const Bytes& data, uint8_t* buffer, size_t buffer_size) {
    jbg85_dec_state s;
    uint32_t lines = 0;
    jbg85_dec_init(&s, buffer, buffer_size, &kit_line, &lines);
    size_t used = 0, cnt = 0;
    while (used < data.size()) {
        const int r = jbg85_dec_in(&s, const_cast<uint8_t*>(data.data() + used), data.size() - used, &cnt);
        used += cnt;
        if (r != JBG_EAGAIN && r != JBG_EOK_INTR) break;
    }
    jbg85_dec_end(&s);
    return lines;
}

uint32_t options_of(const benchmark::State& state) { return state.range(0) ? JBIG_OPTION_TPBON : 0; }

void BM_T85Encode_Ours(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) bytes = our_encode(options_of(state)).size();
    state.counters["coded_bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kHeight);
}

void BM_T85Encode_Jbigkit(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) bytes = kit_encode(int(options_of(state))).size();
    state.counters["coded_bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kHeight);
}

void BM_T85Decode_Ours(benchmark::State& state) {
    const Bytes data = our_encode(options_of(state));
    std::vector<uint8_t> line(kStride);
    uint32_t lines = 0;
    for (auto _ : state) lines = our_decode(data, line.data());
    if (lines != kHeight) state.SkipWithError("our decoder lost lines");
    state.counters["coded_bytes"] = double(data.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * kHeight);
}

void BM_T85Decode_Jbigkit(benchmark::State& state) {
    const Bytes data = kit_encode(int(options_of(state)));
    std::vector<uint8_t> buffer(3 * kStride);
    uint32_t lines = 0;
    for (auto _ : state) lines = kit_decode(data, buffer.data(), buffer.size());
    if (lines != kHeight) state.SkipWithError("jbigkit lost lines");
    state.counters["coded_bytes"] = double(data.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * kHeight);
}

}  // namespace

BENCHMARK(BM_T85Encode_Ours)->ArgName("tpbon")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_T85Encode_Jbigkit)->ArgName("tpbon")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_T85Decode_Ours)->ArgName("tpbon")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_T85Decode_Jbigkit)->ArgName("tpbon")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

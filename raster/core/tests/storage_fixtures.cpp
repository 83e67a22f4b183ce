// Storage fixtures and the reference models.
#include "storage_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "BitReverse.h"
#include "BufferedFileInputStorage.h"
#include "BufferedFileOutputStorage.h"
#include "ByteArrayInputStorage.h"
#include "ByteArrayOutputStorage.h"
#include "ConsecutiveInputStorage.h"
#include "DataInput.h"
#include "DataOutput.h"
#include "EmptyInputStorage.h"
#include "FileInputStorage.h"
#include "FileOutputStorage.h"
#include "InputStorageBuffer.h"
#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "MovableInputStreamBound.h"
#include "OutputStorageBuffer.h"

InputFixture::~InputFixture() {
    while (!keep.empty()) keep.pop_back();
}
OutputFixture::~OutputFixture() {
    while (!keep.empty()) keep.pop_back();
}

std::string scratch_path(const std::string& name) {
    const char* root = std::getenv("M714E_HOST_ROOT");
    return std::string(root ? root : "/tmp") + "/" + name;
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

Bytes pattern(int n, int seed) {
    Bytes b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 37 + seed * 11 + 1) & 0xFF);
    return b;
}

Bytes read_all(InputStorage& storage) {
    Bytes out;
    unsigned char chunk[5];
    for (int n; (n = storage.read(chunk, sizeof chunk)) > 0;) out.insert(out.end(), chunk, chunk + n);
    return out;
}

namespace {

template <class T>
T* keep_new(std::vector<std::shared_ptr<void>>& keep, T* object) {
    keep.push_back(std::shared_ptr<T>(object));
    return object;
}

std::shared_ptr<Bytes> hold(std::vector<std::shared_ptr<void>>& keep, Bytes bytes) {
    auto b = std::make_shared<Bytes>(std::move(bytes));
    keep.push_back(b);
    return b;
}

int g_file_counter = 0;
std::string next_file() { return scratch_path("storage-" + std::to_string(++g_file_counter) + ".bin"); }

// Bytes around the window, so that the window's limits are what stops it.
std::unique_ptr<InputFixture> over_framed(const Bytes& d, const std::function<InputStorage*(InputFixture&, InputStorage*, int, int)>& wrap) {
    auto f = std::make_unique<InputFixture>();
    Bytes framed = {0xEE, 0xEF, 0xF0};
    framed.insert(framed.end(), d.begin(), d.end());
    framed.insert(framed.end(), {0xF1, 0xF2, 0xF3, 0xF4});
    auto bytes = hold(f->keep, framed);
    auto* base = keep_new(f->keep, new ByteArrayInputStorage(bytes->data(), static_cast<int>(bytes->size())));
    f->storage = wrap(*f, base, 3, 3 + static_cast<int>(d.size()));
    return f;
}

}  // namespace

std::vector<InputKind> input_kinds() {
    std::vector<InputKind> kinds;
    kinds.push_back({"ByteArray", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         Bytes padded = d;
                         padded.push_back(0xDD);  // an empty range still needs an address to be open
                         auto b = hold(f->keep, padded);
                         f->storage = keep_new(f->keep, new ByteArrayInputStorage(b->data(), static_cast<int>(d.size())));
                         return f;
                     }});
    kinds.push_back({"ByteArrayCopy", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         Bytes temp = d;
                         OwnedBytes record{temp.data(), static_cast<int>(temp.size()), false};
                         ByteArrayInputCreator creator(&record);
                         f->storage = keep_new(f->keep, creator.create());
                         std::fill(temp.begin(), temp.end(), 0);  // the storage reads its own copy
                         return f;
                     }});
    kinds.push_back({"MemoryChunk3", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         InputStorage* in;
                         {
                             MemoryOutputStorage out(3);
                             out.write(d.data(), static_cast<int>(d.size()));
                             in = out.input_storage();
                         }  // the block outlives the output storage
                         f->storage = keep_new(f->keep, in);
                         return f;
                     }});
    kinds.push_back({"Consecutive2-0-Rest", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         auto b = hold(f->keep, d);
                         int n = static_cast<int>(b->size());
                         int first = std::min(n, 2);
                         std::vector<InputStorage*> parts = {
                             keep_new(f->keep, new ByteArrayInputStorage(b->data(), first)),
                             keep_new(f->keep, new EmptyInputStorage),
                             keep_new(f->keep, new ByteArrayInputStorage(b->data() + first, n - first)),
                         };
                         f->storage = keep_new(f->keep, new ConsecutiveInputStorage(parts));
                         return f;
                     }});
    kinds.push_back({"Empty", [](const Bytes&) {
                         auto f = std::make_unique<InputFixture>();
                         f->storage = keep_new(f->keep, new EmptyInputStorage);
                         return f;
                     },
                     true});
    for (int capacity : {1, 4, 16}) {
        kinds.push_back({"BufferCap" + std::to_string(capacity) + "OverByteArray", [capacity](const Bytes& d) {
                             auto f = std::make_unique<InputFixture>();
                             auto b = hold(f->keep, d);
                             auto* base = keep_new(f->keep, new ByteArrayInputStorage(b->data(), static_cast<int>(b->size())));
                             f->storage = keep_new(f->keep, new InputStorageBuffer(base, capacity));
                             return f;
                         }});
    }
    kinds.push_back({"File", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         std::string path = next_file();
                         write_file(path, d);
                         auto* in = keep_new(f->keep, new FileInputStorage);
                         EXPECT_TRUE(in->open(path));
                         f->storage = in;
                         return f;
                     }});
    kinds.push_back({"BufferCap4OverFile", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         std::string path = next_file();
                         write_file(path, d);
                         auto* in = keep_new(f->keep, new FileInputStorage);
                         EXPECT_TRUE(in->open(path));
                         f->storage = keep_new(f->keep, new InputStorageBuffer(in, 4));
                         return f;
                     }});
    for (int buffer : {0, 5}) {
        kinds.push_back({"BufferedFile" + std::to_string(buffer), [buffer](const Bytes& d) {
                             auto f = std::make_unique<InputFixture>();
                             std::string path = next_file();
                             write_file(path, d);
                             auto* in = keep_new(f->keep, new BufferedFileInputStorage(buffer));
                             EXPECT_TRUE(in->open(path));
                             EXPECT_EQ(in->buffer_size(), buffer);
                             f->storage = in;
                             return f;
                         }});
    }
    kinds.push_back({"Decorator", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         auto b = hold(f->keep, d);
                         auto* base = keep_new(f->keep, new ByteArrayInputStorage(b->data(), static_cast<int>(b->size())));
                         f->storage = keep_new(f->keep, new StreamDecorator<InputStorage>(base));
                         return f;
                     }});
    kinds.push_back({"DataInput", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         auto b = hold(f->keep, d);
                         auto* base = keep_new(f->keep, new ByteArrayInputStorage(b->data(), static_cast<int>(b->size())));
                         f->storage = keep_new(f->keep, new DataInput<InputStorage>(base, 0));
                         return f;
                     }});
    kinds.push_back({"BitReverse", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         Bytes reversed = d;
                         for (auto& c : reversed) c = kRstBitReverse[c];
                         auto b = hold(f->keep, reversed);
                         auto* base = keep_new(f->keep, new ByteArrayInputStorage(b->data(), static_cast<int>(b->size())));
                         f->storage = keep_new(f->keep, new BitReverseInput<InputStorage>(base));
                         return f;
                     }});
    kinds.push_back({"Window", [](const Bytes& d) {
                         return over_framed(d, [](InputFixture& f, InputStorage* base, int start, int end) {
                             base->seek(start);
                             return keep_new(f.keep, new MovableInputStreamBound<>(base, end - start));
                         });
                     }});
    kinds.push_back({"Nested", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         Bytes framed = {0xEE, 0xEF, 0xF0};
                         framed.insert(framed.end(), d.begin(), d.end());
                         auto b = hold(f->keep, framed);
                         auto* base = keep_new(f->keep, new ByteArrayInputStorage(b->data(), static_cast<int>(b->size())));
                         base->seek(3);
                         f->storage = keep_new(f->keep, new NestedInputStorage(base));
                         return f;
                     }});
    kinds.push_back({"MoveInMoveOutWindow", [](const Bytes& d) {
                         return over_framed(d, [](InputFixture& f, InputStorage* base, int start, int end) {
                             base->seek(1);  // wherever it stands, the window keeps its own position
                             return keep_new(f.keep, new MovableInputStreamBound<MoveInMoveOutInputStorage>(base, start, end));
                         });
                     }});
    kinds.push_back({"ByteArrayOutput.input_storage", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         auto b = hold(f->keep, Bytes(d.size() + 10, 0xCC));
                         ByteArrayOutputStorage out(b->data(), static_cast<int>(b->size()));
                         out.write(d.data(), static_cast<int>(d.size()));
                         f->storage = keep_new(f->keep, out.input_storage());
                         return f;
                     }});
    kinds.push_back({"FileOutput.input_storage", [](const Bytes& d) {
                         auto f = std::make_unique<InputFixture>();
                         auto* out = keep_new(f->keep, new FileOutputStorage(next_file()));
                         out->write(d.data(), static_cast<int>(d.size()));
                         f->storage = keep_new(f->keep, out->input_storage());
                         return f;
                     }});
    return kinds;
}

std::vector<OutputKind> output_kinds() {
    std::vector<OutputKind> kinds;
    kinds.push_back({"ByteArray", [] {
                         auto f = std::make_unique<OutputFixture>();
                         auto b = hold(f->keep, Bytes(512, 0));
                         auto* out = keep_new(f->keep, new ByteArrayOutputStorage(b->data(), 512));
                         f->storage = out;
                         f->settled_size = [out] { return out->size(); };
                         f->finish = [out, b] { return Bytes(b->begin(), b->begin() + out->size()); };
                         return f;
                     }});
    kinds.push_back({"MemoryChunk3", [] {
                         auto f = std::make_unique<OutputFixture>();
                         auto* out = keep_new(f->keep, new MemoryOutputStorage(3));
                         f->storage = out;
                         f->settled_size = [out] { return out->size(); };
                         f->finish = [out] {
                             std::unique_ptr<InputStorage> in(out->input_storage());
                             return read_all(*in);
                         };
                         return f;
                     }});
    auto over_memory = [](const std::string& name, std::function<OutputStorage*(OutputFixture&, OutputStorage*)> wrap,
                          bool reverse_bits = false) {
        return OutputKind{name, [wrap, reverse_bits] {
                              auto f = std::make_unique<OutputFixture>();
                              auto memory = std::make_shared<MemoryOutputStorage>(3);
                              f->keep.push_back(memory);
                              OutputStorage* top = wrap(*f, memory.get());
                              f->storage = top;
                              f->bit_reversed = reverse_bits;
                              f->settled_size = [top] {
                                  if (auto* b = dynamic_cast<OutputStorageBuffer*>(top)) return b->flushed_size();
                                  return top->size();
                              };
                              f->finish = [fx = f.get(), memory, reverse_bits] {
                                  while (fx->keep.size() > 1) fx->keep.pop_back();  // decorators go first
                                  std::unique_ptr<InputStorage> in(memory->input_storage());
                                  Bytes out = read_all(*in);
                                  if (reverse_bits) {
                                      for (auto& c : out) c = kRstBitReverse[c];
                                  }
                                  return out;
                              };
                              return f;
                          }};
    };
    for (int capacity : {1, 4, 16})
        kinds.push_back(over_memory("BufferCap" + std::to_string(capacity) + "OverMemory", [capacity](OutputFixture& f, OutputStorage* base) {
            return keep_new(f.keep, new OutputStorageBuffer(base, capacity));
        }));
    kinds.push_back(over_memory("Decorator", [](OutputFixture& f, OutputStorage* base) {
        return keep_new(f.keep, new StreamDecorator<OutputStorage>(base));
    }));
    kinds.push_back(over_memory("DataOutput", [](OutputFixture& f, OutputStorage* base) {
        return keep_new(f.keep, new DataOutput<OutputStorage>(base, 0));
    }));
    kinds.push_back(over_memory("BitReverse", [](OutputFixture& f, OutputStorage* base) {
        return keep_new(f.keep, new BitReverseOutput<OutputStorage>(base));
    }, true));
    auto file_kind = [](const std::string& name, int buffer_capacity) {
        return OutputKind{name, [buffer_capacity] {
                              auto f = std::make_unique<OutputFixture>();
                              std::string path = next_file();
                              auto file = std::make_shared<FileOutputStorage>(path);
                              f->keep.push_back(file);
                              OutputStorage* top = file.get();
                              if (buffer_capacity > 0) top = keep_new(f->keep, new OutputStorageBuffer(file.get(), buffer_capacity));
                              f->storage = top;
                              f->settled_size = [top] {
                                  if (auto* b = dynamic_cast<OutputStorageBuffer*>(top)) return b->flushed_size();
                                  return top->size();
                              };
                              f->finish = [fx = f.get(), path] {
                                  while (!fx->keep.empty()) fx->keep.pop_back();
                                  return read_file(path);
                              };
                              return f;
                          }};
    };
    kinds.push_back(file_kind("File", 0));
    kinds.push_back(file_kind("BufferCap4OverFile", 4));
    for (int buffer : {0, 7}) {
        kinds.push_back({"BufferedFile" + std::to_string(buffer), [buffer] {
                             auto f = std::make_unique<OutputFixture>();
                             std::string path = next_file();
                             FILE* stream = std::fopen(path.c_str(), "wb");
                             EXPECT_NE(stream, nullptr);
                             auto* out = keep_new(f->keep, new BufferedFileOutputStorage(stream));
                             if (buffer) {
                                 EXPECT_EQ(out->set_buffer_size(buffer), buffer);
                             }
                             f->storage = out;
                             f->settled_size = [out] { return out->size(); };
                             f->finish = [fx = f.get(), path] {
                                 while (!fx->keep.empty()) fx->keep.pop_back();
                                 return read_file(path);
                             };
                             f->reads_back = false;  // made over a caller's stream: no name to reopen
                             return f;
                         }});
    }
    return kinds;
}

int InputModel::read(unsigned char* out, int n) {
    int k = std::max(0, std::min(n, size() - pos));
    std::copy(data.begin() + pos, data.begin() + pos + k, out);
    pos += k;
    return k;
}

int InputModel::move(int delta) {
    int target = std::clamp(pos + delta, 0, size());
    int r = target - pos;
    pos = target;
    return r;
}

int OutputModel::write(const unsigned char* in, int n) {
    for (int i = 0; i < n; ++i) {
        if (pos < size())
            data[pos] = in[i];
        else
            data.push_back(in[i]);
        ++pos;
    }
    return n;
}

int OutputModel::skip(int n) {
    if (n <= 0) return 0;
    pos += n;
    if (pos > size()) data.resize(static_cast<size_t>(pos), 0);
    return n;
}

int OutputModel::move(int delta) {
    int target = std::clamp(pos + delta, 0, size());
    int r = target - pos;
    pos = target;
    return r;
}

void check_input_against_model(InputStorage& s, const Bytes& data, unsigned seed, int steps,
                               const std::function<void(std::mt19937&)>& extra) {
    InputModel m{data};
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int n = m.size();
    for (int step = 0; step < steps; ++step) {
        int op = pick(0, 10);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step << " op " << op << " pos " << m.pos);
        unsigned char a[16] = {}, b[16] = {};
        switch (op) {
        case 0: ASSERT_EQ(s.get(), m.get()); break;
        case 1: {
            int k = pick(0, 13);
            ASSERT_EQ(s.read(a, k), m.read(b, k));
            ASSERT_TRUE(std::equal(a, a + 16, b));
            break;
        }
        case 2: {
            int k = pick(0, 9);
            ASSERT_EQ(s.skip(k), m.move(k));
            break;
        }
        case 3: {
            int d = pick(-12, 12);
            ASSERT_EQ(s.move(d), m.move(d));
            break;
        }
        case 4: {
            int p = pick(-3, n + 5);
            ASSERT_EQ(s.seek(p), m.seek(p));
            break;
        }
        case 5: {
            int o = pick(-n - 3, 3);
            ASSERT_EQ(s.seek_from_end(o), m.seek_from_end(o));
            break;
        }
        case 6: ASSERT_TRUE(s.rewind()); m.pos = 0; break;
        case 7: ASSERT_TRUE(s.seek_end()); m.pos = n; break;
        case 8: ASSERT_EQ(s.unget(), m.unget()); break;
        case 9: ASSERT_EQ(s.eof(), m.eof()); ASSERT_EQ(s.size(), n); break;
        default:
            if (extra) extra(rng);
            break;
        }
        ASSERT_EQ(s.tell(), m.pos);
    }
}

OutputModel check_output_against_model(OutputStorage& s, OutputModel m, unsigned seed, int steps,
                                       const std::function<int()>& settled_size,
                                       const std::function<void(std::mt19937&)>& extra, bool bit_reversed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto bytes = [&](int k) {
        Bytes v(static_cast<size_t>(k));
        for (auto& c : v) c = static_cast<unsigned char>(pick(0, 255));
        return v;
    };
    for (int step = 0; step < steps; ++step) {
        // Keep the data small so that moves back reach into it; far from the start, go back.
        int op = m.size() > 150 ? 4 : pick(0, 11);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step << " op " << op << " pos " << m.pos);
        switch (op) {
        case 0: {
            int v = pick(0, 255) | 0x100;
            int r = s.put(v);
            int want = m.put(v);
            if (bit_reversed) want = kRstBitReverse[want];
            EXPECT_EQ(r, want);
            if (r != want) return m;
            break;
        }
        case 1:
        case 2: {
            Bytes v = bytes(pick(1, 13));
            int r = s.write(v.data(), static_cast<int>(v.size()));
            EXPECT_EQ(r, m.write(v.data(), static_cast<int>(v.size())));
            if (r != static_cast<int>(v.size())) return m;
            break;
        }
        case 3: {
            int k = pick(0, 11);
            EXPECT_EQ(s.skip(k), m.skip(k));
            break;
        }
        case 4: {
            int d = pick(-15, 12);
            EXPECT_EQ(s.move(d), m.move(d));
            break;
        }
        case 5: {
            int p = pick(-3, m.size() + 5);
            EXPECT_EQ(s.seek(p), m.seek(p));
            break;
        }
        case 6: {
            int o = pick(-m.size() - 3, 3);
            EXPECT_EQ(s.seek_from_end(o), m.seek_from_end(o));
            break;
        }
        case 7:
            if (pick(0, 1)) {
                EXPECT_TRUE(s.rewind());
                m.pos = 0;
            } else {
                EXPECT_TRUE(s.seek_end());
                m.pos = m.size();
            }
            break;
        case 8: {
            // unput is followed by the write it makes room for.
            EXPECT_EQ(s.unput(), m.unput());
            Bytes v = bytes(pick(1, 4));
            EXPECT_EQ(s.write(v.data(), static_cast<int>(v.size())), m.write(v.data(), static_cast<int>(v.size())));
            break;
        }
        case 9:
            EXPECT_EQ(settled_size(), m.size());
            break;
        default:
            if (extra) extra(rng);
            break;
        }
        EXPECT_EQ(s.tell(), m.pos);
        if (testing::Test::HasFailure()) return m;
    }
    return m;
}

// Shared helpers of the storage tests: every storage class as a fixture built over given bytes,
// and small reference models of a plain input and output storage that random call sequences
// are checked against.
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "InputStorage.h"
#include "OutputStorage.h"

using Bytes = std::vector<unsigned char>;

// A storage under test with whatever it stands on.
struct InputFixture {
    InputStorage* storage = nullptr;
    std::vector<std::shared_ptr<void>> keep;  // released last-in first-out by the caller
    ~InputFixture();
};

struct InputKind {
    std::string name;
    std::function<std::unique_ptr<InputFixture>(const Bytes&)> make;
    bool only_empty = false;
};
// Test names show the kind, not the parameter's bytes.
inline void PrintTo(const InputKind& kind, std::ostream* os) { *os << kind.name; }

// Every input storage class (and decorator over one) that reads the given bytes.
std::vector<InputKind> input_kinds();

struct OutputFixture {
    OutputStorage* storage = nullptr;
    std::vector<std::shared_ptr<void>> keep;
    // The size including bytes still pending in a buffer.
    std::function<int()> settled_size;
    // Ends writing (flushes, destroys decorators) and returns the bytes that reached the
    // bottom storage.
    std::function<Bytes()> finish;
    // Whether input_storage (after settling) reads the written bytes back.
    bool reads_back = true;
    // The storage reverses the bits of every byte (put returns, and the bottom storage holds,
    // the reversed byte); finish undoes it.
    bool bit_reversed = false;
    ~OutputFixture();
};

struct OutputKind {
    std::string name;
    std::function<std::unique_ptr<OutputFixture>()> make;
};
inline void PrintTo(const OutputKind& kind, std::ostream* os) { *os << kind.name; }

std::vector<OutputKind> output_kinds();

// A scratch file path under the test's host root.
std::string scratch_path(const std::string& name);
Bytes read_file(const std::string& path);
void write_file(const std::string& path, const Bytes& data);
Bytes pattern(int n, int seed = 7);
Bytes read_all(InputStorage& storage);

// A plain input storage: clamped moves, the defaults of the interfaces.
struct InputModel {
    Bytes data;
    int pos = 0;
    int size() const { return static_cast<int>(data.size()); }
    int get() { return pos < size() ? data[pos++] : -1; }
    int read(unsigned char* out, int n);
    int move(int delta);
    int seek(int p) { pos = 0; return move(p); }
    int seek_from_end(int offset) { pos = size(); return move(offset); }
    bool unget() { return move(-1) == -1; }
    bool eof() const { return size() == 0 || pos == size(); }
};

// A plain output storage: writes overwrite or extend, skips past the end extend with zeros,
// moves clamp to the data.
struct OutputModel {
    Bytes data;
    int pos = 0;
    int size() const { return static_cast<int>(data.size()); }
    int write(const unsigned char* in, int n);
    int put(int byte) {
        unsigned char b = static_cast<unsigned char>(byte);
        write(&b, 1);
        return b;
    }
    int skip(int n);
    int move(int delta);
    int seek(int p) { pos = 0; return move(p); }
    int seek_from_end(int offset) { pos = size(); return move(offset); }
    bool unput() { return move(-1) == -1; }
};

// Runs `steps` random calls on storage and on a model over the same bytes and checks every
// result. extra(rng) may run a call that must not change what the storage shows (a flush, a
// buffer resize).
void check_input_against_model(InputStorage& storage, const Bytes& data, unsigned seed, int steps,
                               const std::function<void(std::mt19937&)>& extra = {});
// The same for an output storage standing at a model with given initial bytes and position.
// Returns the model, whose bytes the caller compares with what reached the storage.
OutputModel check_output_against_model(OutputStorage& storage, OutputModel model, unsigned seed, int steps,
                                       const std::function<int()>& settled_size,
                                       const std::function<void(std::mt19937&)>& extra = {},
                                       bool bit_reversed = false);

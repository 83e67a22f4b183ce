// A stand-in program the shell starts: it writes each argument it got on a line of args.txt in
// its working folder, then waits (at most half a minute) for a file "go" there before it ends,
// so its starter can see it still running.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

int main(int argc, char** argv) {
    std::FILE* f = std::fopen("args.txt.part", "w");
    if (!f) return 1;
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    std::filesystem::rename("args.txt.part", "args.txt");
    for (int i = 0; i < 3000 && !std::filesystem::exists("go"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}

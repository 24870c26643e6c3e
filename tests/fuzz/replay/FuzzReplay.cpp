// Replays inputs through a fuzz target without libFuzzer: every file in the
// folders named on the command line goes to LLVMFuzzerTestOneInput once, in
// name order. A target reports a broken property by aborting, so the program
// ends there, after naming the input; otherwise it says how many inputs ran.
// A folder that does not exist holds no input (a target's regressions folder
// is made with its first input), but a replay of no input at all fails.
//   fuzz_NAME_replay FOLDER...

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path folder = argv[i];
        std::error_code error;
        if (!fs::exists(folder, error))
            continue;
        std::vector<fs::path> inputs;
        for (const fs::directory_entry &entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
        for (const fs::path &input : inputs) {
            std::ifstream file(input, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
            if (!file.eof() && file.fail()) {
                std::fprintf(stderr, "cannot read %s\n", input.string().c_str());
                return 1;
            }
            std::printf("Running: %s\n", input.string().c_str());
            std::fflush(stdout);
            // A copy of exactly the input's size, so that a read past its end
            // is seen by the sanitizers as it is under libFuzzer.
            std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
            LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "no input to replay in the folders given\n");
        return 1;
    }
    std::printf("%zu inputs replayed without a fault\n", replayed);
    return 0;
}

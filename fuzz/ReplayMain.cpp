// The replay driver: runs a fuzz target once over every file of the folders and files it is given,
// the way libFuzzer's `-runs=0` would, for builds made without libFuzzer (g++, the CI presets).
// A folder named crashes-pending is skipped: it holds reproducers of faults not fixed yet.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Collect(const std::filesystem::path& where, std::vector<std::filesystem::path>& files) {
  if (!std::filesystem::is_directory(where)) {
    files.push_back(where);
    return;
  }
  for (auto it = std::filesystem::recursive_directory_iterator(where); it != std::filesystem::end(it); ++it) {
    if (it->is_directory() && it->path().filename() == "crashes-pending") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files.push_back(it->path());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR_OR_FILE...\n", argv[0]);
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::filesystem::exists(argv[i])) {
      std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
      return 2;
    }
    Collect(argv[i], files);
  }
  std::sort(files.begin(), files.end());  // a fixed order, so a failure names the same input every run
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replay: %s\n", file.c_str());
    (void)LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::fprintf(stderr, "replay: %zu inputs, no fault\n", files.size());
  return files.empty() ? 1 : 0;
}

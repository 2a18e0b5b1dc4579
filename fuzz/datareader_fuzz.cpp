// Fuzzes the JSON reader under every data file (DataReader.h): parses the input, then asks every
// value of the tree for every kind (number, integer, flag, text, vectors, colour, items, members).
// Holds it to: a value of the wrong kind, out of bounds or unparsable is a DataError naming the file,
// never another exception; an accepted colour has channels in 0..1.
#include <string>

#include "content/DataReader.h"
#include "fuzz/FuzzSupport.h"

using namespace crumble;

namespace {

constexpr const char* kName = "fuzz.json";

template <typename Ask>
void Try(Ask ask) {
  try {
    ask();
  } catch (const content::DataError& e) {
    if (!std::string(e.what()).starts_with(std::string(kName) + ": "))
      fuzz::Broken(std::string("the message does not name the file: ") + e.what());
  }
}

void Walk(const content::DataNode& node, int depth) {
  Try([&] { (void)node.Float(); });
  Try([&] { (void)node.Float(0.0f, 1.0f); });
  Try([&] { (void)node.Int(); });
  Try([&] { (void)node.Int(-3, 3); });
  Try([&] { (void)node.Bool(); });
  Try([&] { (void)node.String(); });
  Try([&] { (void)node.String(true); });
  Try([&] { (void)node.Vector3(); });
  Try([&] { (void)node.Vector2(); });
  Try([&] {
    const Vec4 c = node.Color();
    for (int i = 0; i < 4; ++i)
      if (!(c[i] >= 0.0f && c[i] <= 1.0f)) fuzz::Broken("an accepted colour has a channel outside 0..1");
  });
  Try([&] { (void)node.At(1); });
  Try([&] { (void)node["a"]; });
  Try([&] { (void)node.FloatOr("a", 1.0f, 0.0f, 2.0f); });
  Try([&] { (void)node.IntOr("a", 1, 0, 2); });
  Try([&] { (void)node.BoolOr("a", true); });
  Try([&] { (void)node.StringOr("a", "x"); });
  if (depth > 8) return;  // deeper trees only repeat what the levels above have asked
  Try([&] {
    for (const content::DataNode& item : node.Items(0, 64)) Walk(item, depth + 1);
  });
  Try([&] {
    for (const auto& [key, member] : node.Members()) Walk(member, depth + 1);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  Try([&] {
    const content::DataFile file = content::DataFile::Parse(fuzz::AsText(data, size), kName);
    Walk(file.root(), 0);
  });
  return 0;
}

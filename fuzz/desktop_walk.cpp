/*
 * Feeds byte strings to a caller's check until one fails or the requested count is reached. Seed
 * files are loaded into memory and checked unchanged, then serve as stock for mutation. A single
 * generator, passed by reference, makes every random choice, so adding, removing or reordering a
 * draw changes all the desktops after it.
 */
#include "desktop_walk.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

namespace telmon::fuzzing {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<Bytes> readSeeds(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) files.push_back(entry.path());
  // Directory iteration order is unspecified. Seeds are picked by index and the first one starts
  // the walk, so sorting keeps a run repeatable.
  std::sort(files.begin(), files.end());
  std::vector<Bytes> seeds;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

// A few random changes of the kinds that move a desktop to a neighbour:
// bytes changed, put in, taken out.
Bytes mutated(Bytes bytes, std::mt19937_64& random) {
  // The standard does not allow a byte-sized type here, hence int and the casts below.
  std::uniform_int_distribution<int> anyByte(0, 255);
  const int changes = 1 + static_cast<int>(random() % 8);
  for (int change = 0; change < changes; ++change) {
    // Drawn anew for each change because the length may just have changed. On an empty string only
    // the insertion does anything.
    const std::size_t at = bytes.empty() ? 0 : random() % bytes.size();
    switch (random() % 3) {
      case 0:
        if (!bytes.empty()) bytes[at] = static_cast<std::uint8_t>(anyByte(random));
        break;
      case 1: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(anyByte(random))); break;
      default:
        if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  return bytes;
}

}  // namespace

int walkDesktops(int argc, char** argv, std::string_view platformName, const DesktopCheck& agree) {
  if (argc < 2) {
    std::cerr << "usage: " << (argc > 0 ? argv[0] : "differential") << " SEED_DIRECTORY [--desktops N] [--seed S]\n";
    return 2;
  }
  long desktops = 2000;
  std::uint64_t seed = 1;
  // Options are read as name and value pairs; a last name without a value is ignored and its
  // default stays.
  for (int index = 2; index + 1 < argc; index += 2) {
    const std::string option = argv[index];
    if (option == "--desktops") desktops = std::atol(argv[index + 1]);
    if (option == "--seed") seed = std::strtoull(argv[index + 1], nullptr, 10);
  }
  const std::vector<Bytes> seeds = readSeeds(argv[1]);
  if (seeds.empty()) {
    std::cerr << platformName << " differential: no seeds in " << argv[1] << '\n';
    return 2;
  }
  std::mt19937_64 random(seed);
  long compared = 0;
  // Every seed counts towards the total and none is skipped: 10 seeds with --desktops 5 compare
  // 10, and the walk below never starts.
  for (const Bytes& each : seeds) {
    if (!agree(each)) return 1;
    ++compared;
  }
  // A walk: each desktop is a neighbour of the last one or of a seed, so that
  // changes pile up into desktops far from every seed; now and then one made
  // of random bytes alone.
  Bytes last = seeds.front();
  while (compared < desktops) {
    Bytes bytes;
    // Out of 8 draws on average, 1 is fresh bytes (0 to 511 of them), 3 start from a seed and 4
    // from the last desktop.
    switch (random() % 8) {
      case 0:
        bytes.resize(random() % 512);
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
        break;
      case 1:
      case 2:
      case 3: bytes = mutated(seeds[random() % seeds.size()], random); break;
      default: bytes = mutated(last, random);
    }
    if (!agree(bytes)) return 1;
    last = std::move(bytes);
    ++compared;
  }
  std::cout << platformName << " differential: " << compared
            << " desktops, the same journal on both platforms (seed " << seed << ")\n";
  return 0;
}

}  // namespace telmon::fuzzing

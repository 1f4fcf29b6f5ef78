#pragma once
// Random byte strings for the round-trip tests: mostly the pieces that break
// codecs, mixed with single random bytes from the given range.
#include <random>
#include <string>
#include <vector>

inline std::string RandomBytes(std::mt19937& rng, size_t maxLength, const std::vector<std::string>& pieces,
                               int lowestByte) {
    std::uniform_int_distribution<size_t> length(0, maxLength);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_int_distribution<int> byte(lowestByte, 255);
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    std::string s;
    const size_t n = length(rng);
    while (s.size() < n) {
        if (kind(rng) == 0) s += pieces[piece(rng)];
        else s += char(byte(rng));
    }
    return s;
}

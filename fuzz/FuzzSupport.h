#pragma once
// Small pieces the fuzz targets share (their temporary folders are tests/TempFolder.h): writing
// an input to a file, and quiet capture of the diagnostics every rejected input writes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/String.h"
#include "tests/TempFolder.h"

namespace fuzz {

// Writes the bytes to `file`, replacing what was there.
inline void writeFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + file.string());
    if (size && std::fwrite(data, 1, size, f) != size) {
        std::fclose(f);
        throw std::runtime_error("cannot write " + file.string());
    }
    std::fclose(f);
}

// The bytes as UTF-16 code units, little-endian (an odd last byte is dropped): every
// sequence of code units, unpaired surrogates included, can be reached.
inline rt::String utf16(const uint8_t* data, size_t size) {
    rt::String s;
    s.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) s.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return s;
}

// A failed invariant: print what went wrong and stop the way a crash does, so the fuzzer
// keeps the input.
[[noreturn]] inline void fail(std::string_view what) {
    std::fprintf(stderr, "fuzz invariant failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace fuzz

#pragma once
// The instruction set the formatter's line loop runs on. One loop is built for each
// (LineLoop.inc) and the widest this processor has is taken at run time; SSE2 is in
// every x86-64 and stays the fallback. Tests and fuzz targets force each in turn,
// benchmarks name one with QUOLMAR_KERNEL=sse2|avx2|avx512.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum class LineKernel : uint8_t { Sse2, Avx2, Avx512 };

std::string_view LineKernelName(LineKernel kernel);
std::optional<LineKernel> LineKernelNamed(std::string_view name);
// The loops this processor runs, narrowest first.
std::span<const LineKernel> AvailableLineKernels();
// The widest of them, or the one QUOLMAR_KERNEL names when this processor runs it.
LineKernel DefaultLineKernel();

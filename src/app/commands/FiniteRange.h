#pragma once
// FiniteRange: CLI11's Range for a fractional option, without its gap. Range compares
// "not below lo and not above hi", which NaN passes (every comparison with it is false),
// so `--latency nan` was taken and the run failed minutes later with a misleading fault.
// For the .cpp files that parse (CLI11's headers are slow to build).
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cmath>
#include <string>

namespace gb::app {

inline CLI::Validator FiniteRange(double lo, double hi) {
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        double value = 0.0;
        if (CLI::detail::lexical_cast(text, value) && std::isfinite(value) && value >= lo && value <= hi) return {};
        return fmt::format("Value {} not in range {} to {}", text, lo, hi);
      },
      fmt::format("FLOAT in [{} - {}]", lo, hi));
}

}  // namespace gb::app

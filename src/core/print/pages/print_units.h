#pragma once

namespace core {

// Pages and pictures for printing are laid out in points (1/72 inch).
inline constexpr double kPtPerMm = 72.0 / 25.4;

} // namespace core

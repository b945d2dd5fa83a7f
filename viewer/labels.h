// Words and numbers that both the pictures and the page show.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "viewer/record.h"

namespace viewer {

std::string component_list(const std::array<std::string, components>& names);
std::string display_name(std::string_view four, int component);  // blank: "component N"
std::string display_site(std::string_view four);                 // blank: "no site code"
std::string percent_text(float damping);
// Three significant figures, no exponent from 0.0001 to 999500, "-0" never
// ("2710", "-0.274", "0.0405"); the typographic minus where `minus_sign`.
std::string three_figures(double v, bool minus_sign = true);

}  // namespace viewer

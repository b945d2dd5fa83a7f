// The banner lines the three programs share.
#pragma once

#include <string_view>

namespace programs {

constexpr std::string_view blank = " ";
constexpr std::string_view made_by = "Orlenstad";
constexpr std::string_view dated = "09 August 2013";
constexpr std::string_view processes = "Processes files from the current directory ... ";

}  // namespace programs

// The archive-supplied paths that are safe to write, by the extractor's own
// rule, and the names DOS gives their components.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pack {

// Why an entry with this stored path and name must not be written, by the
// extractor's own rule; empty when it is safe.
std::string unsafe_path_problem(std::string_view stored_path, std::string_view name);

// The stored path and name joined as the extractor joins them, each
// component in the form DOS gives it (a safe path only).
std::vector<std::string> dos_path_components(std::string_view stored_path, std::string_view name);

}  // namespace pack

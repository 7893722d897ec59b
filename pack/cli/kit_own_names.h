// The name each kit's own folder (extract --each) or conversion (convert
// --each) takes below DIR: the kit's file name without its extension.
#pragma once

#include <filesystem>
#include <string>

namespace pack {

// The kit's file name without its extension; empty when that is empty or
// only dots, which would name DIR itself or a folder above it ("..EXE" and
// "...EXE" give "." and "..").
std::filesystem::path kit_own_name(const std::string& archive);

// Why a kit has no name of its own in `folder`, for the message that
// refuses it: "not extracted" and "folder", or "not converted" and "file",
// as `not_done` and `own` say.
std::string no_own_name_problem(const std::string& archive, const std::filesystem::path& folder,
                                const std::string& not_done, const std::string& own);

}  // namespace pack

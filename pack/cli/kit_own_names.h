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

// Where below DIR the kit's own folder or conversion goes: its own name,
// and with --keep-folders (`keep_folders`) the kit's folder as given above
// it, made safe: a root or drive dropped, "." and the ".." that would climb
// above DIR left out (../kits/a/SETUP.EXE gives kits/a/SETUP). Empty when
// the kit has no name of its own.
std::filesystem::path kit_own_place(const std::string& archive, bool keep_folders);

// Why a kit has no name of its own in `folder`, for the message that
// refuses it: "not extracted" and "folder", or "not converted" and "file",
// as `not_done` and `own` say.
std::string no_own_name_problem(const std::string& archive, const std::filesystem::path& folder,
                                const std::string& not_done, const std::string& own);

}  // namespace pack

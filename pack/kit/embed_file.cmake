# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -P embed_file.cmake
# Writes a C++ source whose embedded_dos_stub() returns the bytes of INPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the generated file readable for a diff.
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.new
"// Generated from ${INPUT} by pack/kit/embed_file.cmake.
#include \"pack/kit/kit_program.h\"

namespace pack {
namespace {

constexpr uint8_t STUB[] = {
    ${bytes}
};

}  // namespace

std::span<const uint8_t> embedded_dos_stub() { return STUB; }

}  // namespace pack
")
file(RENAME ${OUTPUT}.new ${OUTPUT})

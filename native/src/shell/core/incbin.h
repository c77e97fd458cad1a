// Embeds a file in the executable's read-only data at build time. At namespace scope,
// LQ_INCBIN(name, "path") defines the C symbols `name` and `name_end`, the first byte of the
// file and the byte just past it (a NUL follows, which is not part of the file). `path` is a
// string literal, usually a macro that the build defines.
#pragma once

#include <cstdint>

#define LQ_INCBIN(symbol, file)                           \
    __asm__(".section .rodata\n"                          \
            ".balign 16\n"                                \
            ".globl " #symbol "\n" #symbol ":\n"          \
            ".incbin \"" file "\"\n"                      \
            ".globl " #symbol "_end\n" #symbol "_end:\n"  \
            ".byte 0\n"                                   \
            ".previous\n");                               \
    extern "C" const std::uint8_t symbol[];               \
    extern "C" const std::uint8_t symbol##_end[];

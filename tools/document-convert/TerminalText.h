// Texts document-convert prints that come from outside: file names and the failure
// texts that hold them. A name may hold a newline, escape codes or a bell, which would
// split a progress line or drive the terminal; those are printed escaped. Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace TerminalText {

// `text` with every control character (C0, DEL and C1) and every byte that is not part of
// well-formed UTF-8 written as an escape: "\n", "\r", "\t", else "\xNN" per byte. Other
// characters, backslashes included, stay as they are.
std::string escaped(std::string_view text);

}  // namespace TerminalText

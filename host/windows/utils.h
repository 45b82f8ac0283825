// Console and text helpers of the Windows host.
#ifndef QUIBORA_HOST_UTILS_H
#define QUIBORA_HOST_UTILS_H

#include <string>
#include <string_view>
#include <vector>

namespace qb {

// Sends the standard streams to a console: the parent's when there is one, or a new one when
// running under a debugger. Returns true when the streams were pointed at a console here, so
// that the engine's own streams need re-synchronising.
bool AttachOrCreateConsole();

// UTF-8 for a UTF-16 text; "" when the text is not valid UTF-16 (a lone surrogate, say).
std::string Utf8FromUtf16(std::wstring_view utf16);

// The command-line arguments after the program name, as UTF-8.
std::vector<std::string> GetCommandLineArguments();

// The folder that holds the running program, without a trailing separator.
std::wstring ProgramDirectory();

} // namespace qb

#endif // QUIBORA_HOST_UTILS_H

#pragma once

#include <QString>
#include <cstdio>

namespace glyphsmith::cli {

// Writes text to standard output or standard error. A Windows console is given the text's
// characters themselves, since the system's 8-bit encoding lacks most of them and the
// console reads another one; pipes, files and the terminals of other systems get the
// system's 8-bit encoding (SystemFileName: a file's name keeps its bytes).
void WriteText(std::FILE* stream, const QString& text);

// Whether a stream is a terminal, where a line can be rewritten in place with the escape
// sequences of a VT100. A Windows console is asked to read those sequences; the null
// device, which Windows counts among character devices, is no terminal.
bool IsTerminal(std::FILE* stream);

// The line end of the text files the program writes for people to read (a log): CR LF on
// Windows, as its editors expect, else LF.
QString TextLineEnd();

} // namespace glyphsmith::cli

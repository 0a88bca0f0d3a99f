// Diagnostic.h: the opt-in lines on standard error, for the backend's own reports too.
#pragma once

#include <string_view>

// The variable that asks for the diagnostic, and whether it does: set, not empty and not "0".
inline constexpr char kDiagnoseVariable[] = "QUESSEL_DIAGNOSE";
bool DiagnosticWanted();

// Writes "PROGRAM: SUBJECT: TEXT" and a line feed on standard error in one write, the subject
// and the text escaped to one line; PROGRAM is the name the process was started by.
void WriteDiagnostic(std::string_view subject, std::string_view text);

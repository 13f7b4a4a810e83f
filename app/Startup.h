#pragma once
// Start-up of the desktop viewer: command line, single-instance guard, settings, the main
// frame shown maximised with its splash screen, and the scan options dialog at once when a file
// was named.

// Prints the usage or the version and returns true when the command line asks for one of them
// (before any window).
bool HandleInfoOption(int argc, char** argv);
// Runs the application; returns the process's exit code.
int RunPagelens(int argc, char** argv);

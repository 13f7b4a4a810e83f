#pragma once
// Runs the built command-line front end (PAGELENS_CLI, defined for the command-line test
// programs) and collects its exit status, standard output and standard error.

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "tests/support/TestData.h"

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a shell command line and keeps its standard output and exit status.
inline CliRun RunShellCommand(const std::string& command)
{
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        run.out.append(chunk, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// `arguments` goes to the shell as written: quote paths with Quoted.
inline CliRun RunCli(const std::string& arguments)
{
    const std::string errPath = WriteTempFile({}, ".txt");
    CliRun run = RunShellCommand(std::string("'") + PAGELENS_CLI + "' " + arguments + " 2>'" + errPath + "'");
    const auto err = ReadWholeFile(errPath);
    run.err.assign(err.begin(), err.end());
    return run;
}

inline std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

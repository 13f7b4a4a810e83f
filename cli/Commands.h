#pragma once
// Commands of the headless front end. Each takes the arguments after the command name
// and returns the process exit code: 0 done, 1 the run could not start, 2 usage error,
// 3 the named item is not in the tree.

#include <string>
#include <vector>

using Args = std::vector<std::string>;

int RunInfoCommand(const Args& args);

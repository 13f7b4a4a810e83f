#pragma once
// Commands of the headless front end. Each takes the arguments after the command name and
// returns the process exit status: 0 done, 1 the file could not be read, 2 usage error, 3 the
// named table or query is not in the file.

#include <string>
#include <vector>

using Args = std::vector<std::string>;

int RunInfoCommand(const Args& args);
int RunScanCommand(const Args& args);
int RunTreeCommand(const Args& args);
int RunTablesCommand(const Args& args);
int RunRecordsCommand(const Args& args);
int RunExtractCommand(const Args& args);
int RunSqlCommand(const Args& args);

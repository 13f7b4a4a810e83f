#pragma once
// Where the command line takes the password of a file encrypted with one: the first line of
// --password-file FILE ("-": standard input), else the environment variable PAGELENS_PASSWORD,
// else, when standard input is a terminal, a prompt without echo. Never an argument: the
// process list would show it.

#include <string>

#include "cli/CliOptions.h"
#include "reader/SecretString.h"

enum class PasswordSourceResult { Given, None, Unreadable };

// Fills `password` for the file `path` (named in the prompt); `problem` names why the
// password could not be read (Unreadable).
PasswordSourceResult ObtainPassword(const CliOptions& options, const std::string& path, CSecretString& password,
                                    std::string& problem);

// The texts of the two refusals, after "pagelens-cli: PATH: ".
extern const char* const kPasswordNeededProblem;
extern const char* const kWrongPasswordProblem;

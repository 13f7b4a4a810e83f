#include "cli/PasswordSource.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

const char* const kPasswordNeededProblem =
    "the file is encrypted with a password; give it with --password-file or PAGELENS_PASSWORD";
const char* const kWrongPasswordProblem = "the password is not correct";

namespace {

// A password longer than this is no password a user typed: the rest of the line is dropped.
constexpr size_t kMaxPasswordBytes = 4096;

// Reads the first line of `fd` into `password`, byte by byte so that nothing past the line
// is taken from a pipe that goes on; the line feed (and a carriage return before it) is not
// part of it. False on a read error.
bool ReadFirstLine(int fd, CSecretString& password)
{
    password.Clear();
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0 || c == '\n')
            break;
        if (password.Size() < kMaxPasswordBytes)
            password.Append(c);
        c = 0;
    }
    if (!password.Empty() && password.Data()[password.Size() - 1] == '\r')
        password.Truncate(password.Size() - 1);
    return true;
}

// Asks on the terminal, with echo off while the password is typed.
bool Prompt(const std::string& path, CSecretString& password)
{
    // Echo goes off before the prompt shows, so that nothing typed after it is echoed.
    termios saved {};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        silent.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::fprintf(stderr, "Password for %s: ", path.c_str());
    std::fflush(stderr);
    const bool ok = ReadFirstLine(STDIN_FILENO, password);
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return ok;
}

}  // namespace

PasswordSourceResult ObtainPassword(const CliOptions& options, const std::string& path, CSecretString& password,
                                    std::string& problem)
{
    if (options.passwordFile) {
        const std::string& file = *options.passwordFile;
        if (file == "-") {
            if (ReadFirstLine(STDIN_FILENO, password))
                return PasswordSourceResult::Given;
            problem = std::string("cannot read the password from standard input: ") + std::strerror(errno);
            return PasswordSourceResult::Unreadable;
        }
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            problem = "cannot read the password file " + file + ": " + std::strerror(errno);
            return PasswordSourceResult::Unreadable;
        }
        const bool ok = ReadFirstLine(fd, password);
        const int error = errno;
        ::close(fd);
        if (!ok) {
            problem = "cannot read the password file " + file + ": " + std::strerror(error);
            return PasswordSourceResult::Unreadable;
        }
        return PasswordSourceResult::Given;
    }
    if (const char* given = std::getenv("PAGELENS_PASSWORD"); given != nullptr) {
        password.Assign(given, std::strlen(given));
        return PasswordSourceResult::Given;
    }
    if (::isatty(STDIN_FILENO) == 1)
        return Prompt(path, password) ? PasswordSourceResult::Given : PasswordSourceResult::None;
    return PasswordSourceResult::None;
}

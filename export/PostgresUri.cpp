#include "export/PostgresUri.h"

#include <algorithm>
#include <cctype>

namespace {

// A parameter's name with its %XX escapes decoded, as libpq reads it ("pass%77ord" is
// "password").
std::string ParameterName(const std::string& parameter)
{
    const std::string name = parameter.substr(0, parameter.find('='));
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 2 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(name.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

}  // namespace

std::string PostgresUriWithoutPassword(const std::string& uri)
{
    std::string out = uri;
    const size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        // user:password@ ahead of the first '/' or '?' after the scheme; the last '@' there
        // ends it, as a password may hold one.
        const size_t start = scheme + 3;
        const size_t end = std::min(out.find_first_of("/?", start), out.size());
        const size_t at = end > start ? out.rfind('@', end - 1) : std::string::npos;
        if (at != std::string::npos && at >= start) {
            const size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < at)
                out.erase(colon, at - colon);
        }
    }
    // password=... among the parameters, with the '&' that joins it to the others.
    const size_t query = out.find('?');
    if (query == std::string::npos)
        return out;
    std::string kept;
    size_t from = query + 1;
    while (from <= out.size()) {
        const size_t amp = std::min(out.find('&', from), out.size());
        const std::string parameter = out.substr(from, amp - from);
        if (ParameterName(parameter) != "password") {
            if (!kept.empty())
                kept += '&';
            kept += parameter;
        }
        from = amp + 1;
    }
    out.erase(kept.empty() ? query : query + 1);
    return out + kept;
}

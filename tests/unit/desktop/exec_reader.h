// SPDX-License-Identifier: MIT
// How a desktop reads an Exec= value back into arguments, written from the entry format's
// rules independently of the launcher's quoting: first the value's escapes (\s \n \t \r \\),
// then the arguments split at spaces outside double quotes, a backslash inside them taking
// the next `"`, `` ` ``, `$` or `\` literally, and last "%%" read as "%".
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> exec_arguments(const std::string& value) {
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (value[i] != '\\') unescaped += value[i];
        else if (next == 's' && ++i) unescaped += ' ';
        else if (next == 'n' && ++i) unescaped += '\n';
        else if (next == 't' && ++i) unescaped += '\t';
        else if (next == 'r' && ++i) unescaped += '\r';
        else if (next == '\\' && ++i) unescaped += '\\';
        else unescaped += '\\';  // not an escape: the backslash stays
    }
    std::vector<std::string> args;
    std::string arg;
    bool in_arg = false, quoted = false;
    for (size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < unescaped.size() &&
                       std::string("\"`$\\").find(unescaped[i + 1]) != std::string::npos) {
                arg += unescaped[++i];
            } else {
                arg += c;
            }
        } else if (c == ' ') {
            if (in_arg) args.push_back(arg);
            arg.clear();
            in_arg = false;
        } else {
            in_arg = true;
            if (c == '"') quoted = true;
            else arg += c;
        }
    }
    if (in_arg) args.push_back(arg);
    for (std::string& a : args)
        for (size_t at = a.find("%%"); at != std::string::npos; at = a.find("%%", at + 1)) a.erase(at, 1);
    return args;
}

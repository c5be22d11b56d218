#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A test's input as a failure names it, on one line: a byte other than
// printable ASCII as a backslash and three octal digits. An input of more
// than 80 bytes is shortened: a run of more than four equal bytes as the
// byte and its count, ‹0×307›, and if that is still long, to its length,
// head and tail.
inline std::string named(std::string_view bytes)
{
    constexpr std::size_t longest = 80;
    const std::size_t shortestRun = bytes.size() > longest ? 5 : bytes.size() + 1;
    std::string name;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t run = 1;
        while (i + run < bytes.size() && bytes[i + run] == bytes[i])
            ++run;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const bool inRun = run >= shortestRun;
        if (inRun)
            name += "‹";
        if (byte >= 0x20 && byte < 0x7f)
            name += bytes[i];
        else
            name += {'\\', static_cast<char>('0' + byte / 64), static_cast<char>('0' + byte / 8 % 8),
                     static_cast<char>('0' + byte % 8)};
        if (inRun)
            name.append("×").append(std::to_string(run)).append("›");
        i += inRun ? run : 1;
    }
    if (name.size() <= longest)
        return name;
    return std::to_string(bytes.size())
        .append(" bytes: ")
        .append(name, 0, 40)
        .append("…")
        .append(name, name.size() - 30);
}

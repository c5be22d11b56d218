#pragma once

#include "reader.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The coefficients of a content fed to the stream piece by piece, as reads
// bring it; the stream may stop taking pieces once it knows the content
// is invalid.
inline std::optional<Coefficients> takenInPieces(std::span<const std::string_view> pieces)
{
    Content content;
    for (std::string_view piece : pieces)
        if (!takeBytes(content, piece))
            return std::nullopt;
    return coefficients(content);
}

// The content cut into pieces at the positions given, in order.
inline std::vector<std::string_view> cutAt(std::string_view content, const std::vector<std::size_t> &cuts)
{
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        pieces.push_back(content.substr(from, cut - from));
        from = cut;
    }
    pieces.push_back(content.substr(from));
    return pieces;
}

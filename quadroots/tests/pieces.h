#pragma once

#include "reader.h"

#include <optional>
#include <span>
#include <string_view>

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

#pragma once

#include <QString>

// Reading the replies of Facebook's query interface.
namespace connectors::FacebookReplies {

// What a rights reply says about the two rights the program needs.
enum class Rights {
    Granted,  // publish_stream and read_stream both read as numbers other than 0
    Missing,  // both read as numbers, and one of them is 0
    NoAnswer, // empty, a query error, not XML, an element missing or not a number
};

// The first publish_stream and read_stream elements of the reply, wherever
// they lie. Only a reply that states both values can say a right is missing.
[[nodiscard]] Rights rights(const QString& reply);

} // namespace connectors::FacebookReplies

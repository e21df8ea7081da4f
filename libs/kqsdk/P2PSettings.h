#pragma once
// The P2P kit's application name, text and access key, read from the
// plug-in's settings file "KQSDK.ini" beside the library (group P2P).

#include <string>

namespace kq {

struct P2PSettings
{
    std::string appName;
    std::string text;
    std::string accessKey;
};

// False when the file or one of the three values is missing.
bool ReadP2PSettings(P2PSettings *settings);

} // namespace kq

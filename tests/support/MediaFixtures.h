// Reading the media fixtures made at build time (see Fixtures.cmake).
#ifndef WD_TESTS_MEDIAFIXTURES_H
#define WD_TESTS_MEDIAFIXTURES_H

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace wdtest {

inline std::string FixturePath(const std::string &name) { return std::string(WD_FIXTURE_DIR) + "/" + name; }

// A whole file's bytes (none when it cannot be read).
inline std::vector<uint8_t> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> ReadFixture(const std::string &name)
{
    return ReadBytes(FixturePath(name));
}

// The MD5 column of an ffmpeg framemd5 file, one entry per frame.
inline std::vector<std::string> ReadFrameMd5(const std::string &name) {
    std::ifstream in(FixturePath(name));
    std::vector<std::string> md5s;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        md5s.push_back(line.substr(line.find_last_of(", ") + 1));
    }
    return md5s;
}

}  // namespace wdtest

#endif

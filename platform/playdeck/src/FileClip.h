// Records a clip of a file the port plays: the part of the file between the
// places shown when the clip starts and when it ends, from the key frame at
// or before the start, written at the end in the form a recorded stream
// takes, so that the play SDK opens it.
#ifndef WD_PLAYDECK_FILECLIP_H
#define WD_PLAYDECK_FILECLIP_H

#include <mutex>
#include <string>

namespace playdeck {

class CFileClip {
public:
    CFileClip() = default;
    ~CFileClip() = default;
    CFileClip(const CFileClip &) = delete;
    CFileClip &operator=(const CFileClip &) = delete;

    // Starts a clip of the file (played by the play SDK port) into path,
    // which is created at once; a clip already running is ended first.
    // False when path cannot be created.
    bool Start(unsigned long sdkPort, const std::string &file, const char *path);
    // Ends the clip and writes it: false when none ran or it could not be
    // written (the clip then holds what was written).
    bool Stop();

private:
    bool StopLocked();

    std::mutex m_mutex;
    bool m_active = false;
    unsigned long m_port = 0;
    std::string m_file;
    std::string m_path;
    float m_from = 0.0f;
};

} // namespace playdeck

#endif

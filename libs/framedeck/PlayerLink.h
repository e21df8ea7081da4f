#pragma once

#include <cstdint>

namespace framedeck {

class CSnapshotRequest;

// What a port's output stage asks of the port's player.
class IPlayerLink
{
public:
    virtual std::int64_t PlayedTimeMs() = 0;
    // Frames per second the port plays at now.
    virtual int PlayRate() = 0;
    // Frames in the file's index; 0 without one.
    virtual std::int64_t TotalFrames() = 0;
    virtual CSnapshotRequest *SnapshotRequest() = 0;
    // False once the player is stopping: no host callback may start then.
    virtual bool Delivering() { return true; }

protected:
    ~IPlayerLink() = default;
};

} // namespace framedeck

#pragma once

#include "DecodeChannel.h"

class CPlaySDKModule;

// A decode channel over a play plug-in: every operation calls the plug-in
// registered under the channel's PlaySDK type with the channel's port, and is
// false (0, 0.0) when no such plug-in is loaded or it lacks the function.
class CDecodeSoftChannel : public CDecodeChannel
{
public:
    explicit CDecodeSoftChannel(int port) : CDecodeChannel(port) { }

    bool IsPaused() const { return m_paused; }

    // Opens a stream port (mode 0 live, 1 playback) on the plug-in of the
    // family's PlaySDK type; true at once when already open.
    bool Open(int, PluginFamily family, bool live) override;
    bool Close(int) override;
    // Opens a recorded file; the family is the number before the first "_"
    // of the file name. A path of 256 bytes or more is refused.
    bool OpenFile(int, int, char *path) override;
    bool CloseFile(int) override;
    // Starts the plug-in's play and every window in the renderer; only
    // PlaySDK types 4 and 9, which draw themselves, get the native window.
    bool StartPreview(void *window) override;
    bool StopPreview(int, bool) override;
    bool InputData(int, const unsigned char *data, unsigned long length, unsigned long type) override;
    bool PlaySound(int) override;
    bool StopSound(int) override;
    bool CapturePicture(int, const char *path, int pictureType) override;
    bool SetColor(int, int brightness, int contrast, int saturation, int hue) override;
    bool GetColor(int, int &brightness, int &contrast, int &saturation, int &hue) override;
    bool Fast(int) override;
    bool Slow(int) override;
    // Pauses or resumes the plug-in, then toggles every window in the renderer.
    bool Pause(int, bool pause) override;
    bool SetPlayPos(int, float position) override;
    float GetPlayPos(int) override;
    bool PlayOneByOne(int) override;
    bool PlayOneByOneBack(int) override;
    unsigned long GetBufferValue(int, int kind) override;
    unsigned long GetSourceBufferRemain(int) override;
    bool ResetSourceBuffer(int) override;
    bool ResetBuffer(int) override;
    bool RefreshPlay(int) override;
    bool QueryPlayInfo(int, int kind, char *buffer, int size, int *returned) override;
    bool StartRecord(int, char *path, int format) override;
    bool StopRecord(int) override;
    bool SetAudioVolumn(int, unsigned long volume) override;
    unsigned short GetAudioVolume(int) override;
    bool SetPlayParam(int, long kind, void *data) override;
    bool SetFileEndCallBack(int, void (*callback)(unsigned long, unsigned long), unsigned long user) override;
    bool SetNeedDecodePasswordCallback(int, void (*callback)(long, long, void *), void *user) override;

    // The family a recorded file was made for: the decimal number before the
    // first "_" of its name, 0 when there is none.
    static PluginFamily FamilyOfFile(const char *path);

private:
    // The plug-in of the channel's PlaySDK type, or null.
    CPlaySDKModule *Plugin() const;
    // A plug-in function of the port alone.
    bool PortCall(bool (CPlaySDKModule::*call)(long)) const;
    // Stores the PlaySDK type that decodes a family.
    void ResolveType(PluginFamily family);

    std::atomic<bool> m_paused{false};
};

// The display callback every stream and file port registers: one YV12
// picture on the plug-in's thread, the channel as user value.
void DisPlayCallback(long port, char *picture, long size, long width, long height, long, long, long user);

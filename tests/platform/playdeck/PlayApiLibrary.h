// The play plug-in bound as the application binds it: loaded by path with
// dlopen, every PlayApi_* function found by name with dlsym. The run-time
// tree's bin/SDK is copied to a fresh folder first, so the libraries it
// needs can only be found beside it, through $ORIGIN.
#ifndef WD_TESTS_PLAYAPILIBRARY_H
#define WD_TESTS_PLAYAPILIBRARY_H

#include <playdeck/PlayApi.h>

#include "FrameDeck.h"

#include "FrameDeckTestUtil.h"

#include <dlfcn.h>

#include <string>

// The 42 names the application binds: 36 it calls, then 6 it never calls.
#define WD_PLAYAPI_FUNCTIONS(X)                                                                              \
    X(OpenStreamEx)                                                                                          \
    X(OpenFileEx) X(OpenStream) X(SetStreamOpenMode) X(SetDisplayBuf) X(StartPlay) X(StopPlay)               \
        X(CloseStream) X(CloseFile) X(InputData) X(PlaySound) X(StopSoundShare) X(StopSound) X(SetVolume)    \
            X(GetVolume) X(CatchPic) X(SetColor) X(GetColor) X(PlayPause) X(PlayFast) X(PlaySlow)            \
                X(PlayOneByOneForhead) X(PlayOneByOneBack) X(SetPlayPos) X(GetPlayPos) X(QueryInfo)          \
                    X(ResetBuffer) X(ResetSourceBuffer) X(GetSourceBufferRemain) X(GetBufferValue)           \
                        X(RefreshPlay) X(StartDataRecord) X(StopDataRecord) X(SetParam)                      \
                            X(SetFileEndCallBack) X(SetNeedDecodePasswordCallbackFun) X(OpenFile)            \
                                X(SetFileRefCallBack) X(SetDisplayCallBack) X(InitDDraw) X(OpenAudioRecord)  \
                                    X(CloseAudioRecord)

// What the tests read back from the play SDK underneath.
#define WD_PLAYSDK_PROBES(X) X(GetPlayFPS) X(GetBufferValue) X(GetCurrentFrameNum) X(GetStreamOpenMode)

struct PlayApiLibrary {
#define WD_MEMBER(name) decltype(&PlayApi_##name) name = nullptr;
    WD_PLAYAPI_FUNCTIONS(WD_MEMBER)
#undef WD_MEMBER
#define WD_MEMBER(name) decltype(&PLAY_SDK_##name) Sdk##name = nullptr;
    WD_PLAYSDK_PROBES(WD_MEMBER)
#undef WD_MEMBER

    std::string sdkDir;    // the copied bin/SDK
    std::string frameDeck; // the file libFrameDeck was loaded from
    std::string error;
    int bound = 0;

    // The process's one binding, made at first use.
    static PlayApiLibrary &Get()
    {
        static PlayApiLibrary library;
        return library;
    }

private:
    PlayApiLibrary()
    {
        sdkDir = m_dir.path() + "/bin/SDK";
        if (fdtest::Run("mkdir -p '" + m_dir.path() + "/bin' && cp -a '" WD_SDK_DIR "' '" + sdkDir +
                        "' && echo ok")
                .find("ok") == std::string::npos) {
            error = "cannot copy " WD_SDK_DIR;
            return;
        }
        void *plugin = dlopen((sdkDir + "/libPlayApiDeck.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!plugin) {
            error = dlerror();
            return;
        }
#define WD_BIND(name)                                                                                        \
    name = reinterpret_cast<decltype(name)>(dlsym(plugin, "PlayApi_" #name));                                \
    bound += name != nullptr;
        WD_PLAYAPI_FUNCTIONS(WD_BIND)
#undef WD_BIND
        // Already loaded by the plug-in: found only under the name it was loaded as.
        void *sdk = dlopen((sdkDir + "/libFrameDeck.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!sdk) {
            error = "libFrameDeck was not loaded from the plug-in's folder";
            return;
        }
        Dl_info info{};
        if (dladdr(dlsym(sdk, "PLAY_SDK_Play"), &info) && info.dli_fname)
            frameDeck = info.dli_fname;
#define WD_BIND(name) Sdk##name = reinterpret_cast<decltype(Sdk##name)>(dlsym(sdk, "PLAY_SDK_" #name));
        WD_PLAYSDK_PROBES(WD_BIND)
#undef WD_BIND
        // Both stay loaded for the life of the process, as in the application.
    }

    fdtest::TempDir m_dir;
};

#endif

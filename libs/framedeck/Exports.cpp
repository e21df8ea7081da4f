// The exported C API: thin guards over the library's objects.

#include "FrameDeck.h"

#include "Callback.h"
#include "EncodePic.h"
#include "PictureFile.h"
#include "PlayManager.h"
#include "Player.h"
#include "VMFFile.h"
#include "VMFFileEx.h"

#include <new>

using namespace framedeck;

namespace {

// Gives the callback setters below their target through WD_CALLBACK_SETTER, which turns a null
// result into a return value of 0, so no setter has to test the port itself.
CCallback *Callbacks(unsigned long port)
{
    return g_PlayManage.EnsureCallback(port);
}

} // namespace

extern "C" {

int64_t PLAY_SDK_GetSdkVersion(void)
{
    return g_PlayManage.GetVersion();
}

int PLAY_SDK_GetCaps(void)
{
    return g_PlayManage.GetCaps();
}

int PLAY_SDK_GetLastError(unsigned long port)
{
    return g_PlayManage.GetLastError(port);
}

int PLAY_SDK_SetPicQuality(unsigned long port, int quality)
{
    return g_PlayManage.SetPicQuality(port, quality) ? 1 : 0;
}

// Both the port and the output pointer are checked before the manager is asked. On a return of 0
// *quality has not been written, so the caller's earlier value stands.
int PLAY_SDK_GetPictureQuality(unsigned long port,
                                                                      int *quality)
{
    if (!PortValid(port) || !quality)
        return 0;
    *quality = g_PlayManage.GetPicQuality(port);
    return 1;
}

int PLAY_SDK_GetStreamOpenMode(unsigned long port)
{
    return g_PlayManage.GetStreamOpenMode(port);
}

// Supplies the whole body of a setter: it declares cb, uses the enclosing function's port
// parameter and returns. The argument is pasted after cb->, so SetDecCallBack(fn) becomes
// cb->SetDecCallBack(fn). It is undefined after the last setter.
#define WD_CALLBACK_SETTER(call)                                                                   \
    CCallback *cb = Callbacks(port);                                                               \
    return cb ? cb->call : 0

int PLAY_SDK_SetDecCallBack(unsigned long port,
                                                                   PLAY_SDK_DecCallBack fn)
{
    WD_CALLBACK_SETTER(SetDecCallBack(fn));
}

int
PLAY_SDK_SetDisplayCallBack(unsigned long port, PLAY_SDK_DisplayCallBack fn, long user)
{
    WD_CALLBACK_SETTER(SetDisplayCallBack(fn, user));
}

int
PLAY_SDK_RigisterDrawFun(unsigned long port, PLAY_SDK_DrawCallBack fn, long user)
{
    WD_CALLBACK_SETTER(SetDrawCallBack(fn, user));
}

int
PLAY_SDK_SetFileRefCallBack(unsigned long port, PLAY_SDK_FileRefCallBack fn, long user)
{
    WD_CALLBACK_SETTER(SetFileRefCallBack(fn, user));
}

int
PLAY_SDK_SetSourceBufCallBack(unsigned long port, unsigned long threshold,
                              PLAY_SDK_SourceBufCallBack fn, long user)
{
    WD_CALLBACK_SETTER(SetSourceBufCallBack(threshold, fn, user));
}

// Looks the callback object up with GetCallback instead of the EnsureCallback used by the setters.
// A port without one gives 0, as does an object whose own reset reports failure.
int PLAY_SDK_ResetSourceBufFlag(unsigned long port)
{
    CCallback *cb = g_PlayManage.GetCallback(port);
    if (!cb || !cb->ResetSourceBufFlag())
        return 0;
    // The player is told only after the flag was reset. A port without a player still counts as
    // success, and the shared_ptr keeps the player alive during the call.
    if (std::shared_ptr<CPlayer> player = g_PlayManage.Player(port))
        player->SourceBufArmed();
    return 1;
}

int
PLAY_SDK_SetAudioCallBack(unsigned long port, PLAY_SDK_AudioCallBack fn, long user)
{
    WD_CALLBACK_SETTER(SetAudioCallBack(fn, user));
}

int
PLAY_SDK_SetVerifyCallBack(unsigned long port, unsigned long begin, unsigned long end,
                           PLAY_SDK_VerifyCallBack fn, long user)
{
    WD_CALLBACK_SETTER(SetVerifyCallBack(begin, end, fn, user));
}

int
PLAY_SDK_SetImageSizeChangeCallBack(unsigned long port, PLAY_SDK_ImageSizeChangeCallBack fn,
                                    long user)
{
    WD_CALLBACK_SETTER(SetImageSizeChangeCallBack(fn, user));
}

int
PLAY_SDK_SetFileEndCallBack(unsigned long port, PLAY_SDK_FileEndCallBack fn, long user)
{
    WD_CALLBACK_SETTER(SetFileEndCallBack(fn, user));
}

int
PLAY_SDK_SetDemuxCallBack(unsigned long port, PLAY_SDK_DemuxCallBack fn, long user)
{
    WD_CALLBACK_SETTER(SetDemuxCallBack(fn, user));
}

#undef WD_CALLBACK_SETTER

int PLAY_SDK_ConvertToBmpFile(char *picture, long size,
                                                                     long width, long height,
                                                                     const char *path)
{
    return g_PlayManage.BMPCapture(reinterpret_cast<const unsigned char *>(picture), size, width,
                                   height, path);
}

int PLAY_SDK_ConvertToJpgFile(char *picture, long size,
                                                                     long width, long height,
                                                                     const char *path)
{
    // The buffer size has to be checked here because PictureJpeg_Enc takes no size and works from
    // width and height alone. The casts to int below also come after this check.
    if (!PictureArgsValid(picture, size, width, height))
        return 0;
    return EncodePic::PictureJpeg_Enc(reinterpret_cast<const unsigned char *>(picture),
                                      static_cast<int>(width), static_cast<int>(height), path);
}

// A failed allocation comes back as null instead of as an exception crossing the C interface. The
// object is released with VMF_FreeFile.
CVMFFile *VMF_CreateFile(void)
{
    return new (std::nothrow) CVMFFileImpl;
}

// Finds the concrete type before deleting, so it takes pointers from VMF_CreateFile and, through
// their base, from VMF_CreateFileEx. Null is ignored.
void VMF_FreeFile(CVMFFile *file)
{
    if (!file)
        return;
    // A cached file handed to the plain free still writes its cache out.
    if (auto *ex = dynamic_cast<CVMFFileExImpl *>(file)) {
        delete ex;
        return;
    }
    // Whatever is not a CVMFFileExImpl is taken to be a CVMFFileImpl without a further check, so
    // no other implementation of CVMFFile may be passed in.
    delete static_cast<CVMFFileImpl *>(file);
}

CVMFFileEx *VMF_CreateFileEx(void)
{
    return new (std::nothrow) CVMFFileExImpl;
}

// The cast is unchecked: the pointer must come from VMF_CreateFileEx. Null is ignored.
void VMF_FreeFileEx(CVMFFileEx *file)
{
    if (file)
        delete static_cast<CVMFFileExImpl *>(file);
}

} // extern "C"

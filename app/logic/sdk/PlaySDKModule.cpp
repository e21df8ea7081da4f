/*
 * Forwards calls to one play plug-in library through function pointers looked up by exported name.
 * The list WD_PLAYAPI_FUNCTIONS generates the enum, the name table and the pointer types, so one
 * index always selects a matching name and type. Each wrapper gets its pointer from Bind, directly
 * or through PortCall, and calls it only when it is not null. The wrappers share the symbol cache
 * and record nothing about ports, so opening, starting, stopping and closing in the right order is
 * left to the caller.
 */
#include "PlaySDKModule.h"

namespace {

// In the order of CPlaySDKModule::Function.
const char *const kPlayFunctionNames[CPlaySDKModule::FN_COUNT] = {
#define WD_PLAYAPI_NAME(id, name) #name,
    WD_PLAYAPI_FUNCTIONS(WD_PLAYAPI_NAME)
#undef WD_PLAYAPI_NAME
};

// Each function's pointer type, as playdeck/PlayApi.h declares the function.
template <CPlaySDKModule::Function F>
struct PlayApiFunctionType;
// decltype does not evaluate its operand, so taking the address here only reads the declaration
// and needs no link to a plug-in. The primary template above has no body, so a function without a
// specialization cannot be bound: it fails to compile instead of getting a wrong type.
#define WD_PLAYAPI_TYPE(id, name)                                                                                \
    template <>                                                                                                  \
    struct PlayApiFunctionType<CPlaySDKModule::FN_##id>                                                          \
    {                                                                                                            \
        using Type = decltype(&::name);                                                                          \
    };
WD_PLAYAPI_FUNCTIONS(WD_PLAYAPI_TYPE)
#undef WD_PLAYAPI_TYPE

} // namespace

// F picks the cache slot, the name and the pointer type together, so they cannot disagree. The
// return type is deduced from the body, so this definition has to stay above the first wrapper
// that uses it.
template <CPlaySDKModule::Function F>
auto CPlaySDKModule::Bind() const
{
    return m_symbols.Get<typename PlayApiFunctionType<F>::Type>(F, kPlayFunctionNames[F]);
}

// Accepts any int: 9 gives "PlayApi_InputData", 41 the last name, while -1 and 42 (FN_COUNT) give
// null instead of reading outside the table.
const char *CPlaySDKModule::FunctionName(int function)
{
    return function >= 0 && function < FN_COUNT ? kPlayFunctionNames[function] : nullptr;
}

// The addresses found later point into this library, so it has to stay open for as long as the
// wrapper is called.
CPlaySDKModule::CPlaySDKModule(int type, void *library) : m_type(type), m_symbols(library) {}

// Fits only functions whose whole parameter list is the port. A function with more parameters, or
// none, would not compile here and binds its pointer itself.
template <CPlaySDKModule::Function F>
bool CPlaySDKModule::PortCall(long port) const
{
    auto fn = Bind<F>();
    // The && stops before the call when the pointer is null. Because the low byte decides, a
    // result of 0x100 reads as false and 0x101 as true.
    return fn && PluginBool(fn(port));
}

// The callback and user go straight to the plug-in and no copy is kept here, so whatever user
// refers to must stay valid while the plug-in may still call back.
bool CPlaySDKModule::PlayApi_OpenStreamEx(long port, unsigned long bufferSize, unsigned long mode,
                                          PlayApi_DisplayCallback display, int arg5, long user)
{
    auto fn = Bind<FN_OpenStreamEx>();
    return fn && PluginBool(fn(port, bufferSize, mode, display, arg5, user));
}

// Here user is a pointer, while PlayApi_OpenStreamEx takes a long; both follow the declared types
// of the plug-in functions.
bool CPlaySDKModule::PlayApi_OpenFileEx(long port, char *path, PlayApi_FileRefCallback fileRef,
                                        PlayApi_DisplayCallback display, void *user)
{
    auto fn = Bind<FN_OpenFileEx>();
    return fn && PluginBool(fn(port, path, fileRef, display, user));
}

bool CPlaySDKModule::PlayApi_OpenStream(long port, unsigned char *header, unsigned long headerLength,
                                        unsigned long bufferSize)
{
    auto fn = Bind<FN_OpenStream>();
    return fn && PluginBool(fn(port, header, headerLength, bufferSize));
}

bool CPlaySDKModule::PlayApi_SetStreamOpenMode(long port, unsigned long mode)
{
    auto fn = Bind<FN_SetStreamOpenMode>();
    return fn && PluginBool(fn(port, mode));
}

bool CPlaySDKModule::PlayApi_SetDisplayBuf(long port, unsigned long count)
{
    auto fn = Bind<FN_SetDisplayBuf>();
    return fn && PluginBool(fn(port, count));
}

bool CPlaySDKModule::PlayApi_StartPlay(long port, void *window)
{
    auto fn = Bind<FN_StartPlay>();
    return fn && PluginBool(fn(port, window));
}

bool CPlaySDKModule::PlayApi_StopPlay(long port)
{
    return PortCall<FN_StopPlay>(port);
}

bool CPlaySDKModule::PlayApi_CloseStream(long port)
{
    return PortCall<FN_CloseStream>(port);
}

bool CPlaySDKModule::PlayApi_CloseFile(long port)
{
    return PortCall<FN_CloseFile>(port);
}

// The length is not compared with anything, so it must not exceed the bytes behind data. False can
// mean that the plug-in lacks the function or that it rejected the data; nothing is kept for
// another try.
bool CPlaySDKModule::PlayApi_InputData(long port, const unsigned char *data, unsigned long length,
                                       unsigned long dataType)
{
    auto fn = Bind<FN_InputData>();
    // Declared without const, the function only reads the bytes (PlayApi.h).
    return fn && PluginBool(fn(port, const_cast<unsigned char *>(data), length, dataType));
}

bool CPlaySDKModule::PlayApi_PlaySound(long port)
{
    return PortCall<FN_PlaySound>(port);
}

bool CPlaySDKModule::PlayApi_StopSoundShare(long port)
{
    return PortCall<FN_StopSoundShare>(port);
}

// Takes no port, so PortCall does not fit and the pointer is bound directly.
bool CPlaySDKModule::PlayApi_StopSound()
{
    auto fn = Bind<FN_StopSound>();
    return fn && PluginBool(fn());
}

bool CPlaySDKModule::PlayApi_SetVolume(long port, long volume)
{
    auto fn = Bind<FN_SetVolume>();
    return fn && PluginBool(fn(port, volume));
}

unsigned short CPlaySDKModule::PlayApi_GetVolume(long port)
{
    auto fn = Bind<FN_GetVolume>();
    // The mask drops everything above bit 15: a result of 0x12345 would come back as 0x2345. A 0
    // may also mean that the function is missing.
    return fn ? static_cast<unsigned short>(fn(port) & 0xFFFFu) : 0;
}

bool CPlaySDKModule::PlayApi_CatchPic(long port, char *path, int pictureType)
{
    auto fn = Bind<FN_CatchPic>();
    return fn && PluginBool(fn(port, path, pictureType));
}

bool CPlaySDKModule::PlayApi_SetColor(long port, unsigned long region, int brightness, int contrast, int saturation,
                                      int hue)
{
    auto fn = Bind<FN_SetColor>();
    return fn && PluginBool(fn(port, region, brightness, contrast, saturation, hue));
}

bool CPlaySDKModule::PlayApi_GetColor(long port, unsigned long region, long *brightness, long *contrast,
                                      long *saturation, long *hue)
{
    // Runs before the lookup, so the outputs hold 0 even when the plug-in lacks the function. Null
    // outputs are skipped here but still passed on as null below.
    for (long *out : {brightness, contrast, saturation, hue})
        if (out)
            *out = 0;
    auto fn = Bind<FN_GetColor>();
    return fn && PluginBool(fn(port, region, brightness, contrast, saturation, hue));
}

bool CPlaySDKModule::PlayApi_PlayPause(long port, int pause)
{
    auto fn = Bind<FN_PlayPause>();
    return fn && PluginBool(fn(port, pause));
}

bool CPlaySDKModule::PlayApi_PlayFast(long port)
{
    return PortCall<FN_PlayFast>(port);
}

bool CPlaySDKModule::PlayApi_PlaySlow(long port)
{
    return PortCall<FN_PlaySlow>(port);
}

bool CPlaySDKModule::PlayApi_PlayOneByOneForhead(long port)
{
    return PortCall<FN_PlayOneByOneForhead>(port);
}

bool CPlaySDKModule::PlayApi_PlayOneByOneBack(long port)
{
    return PortCall<FN_PlayOneByOneBack>(port);
}

bool CPlaySDKModule::PlayApi_SetPlayPos(long port, float position)
{
    auto fn = Bind<FN_SetPlayPos>();
    return fn && PluginBool(fn(port, position));
}

// A returned 0.0 is ambiguous: it is either the position the plug-in reported or the sign of a
// missing function.
float CPlaySDKModule::PlayApi_GetPlayPos(long port)
{
    auto fn = Bind<FN_GetPlayPos>();
    return fn ? fn(port) : 0.0f;
}

// Unlike PlayApi_GetColor, this clears nothing first. When the function is missing, buffer and
// returned keep their old contents, so read them only after true.
bool CPlaySDKModule::PlayApi_QueryInfo(long port, int kind, char *buffer, int size, int *returned)
{
    auto fn = Bind<FN_QueryInfo>();
    return fn && PluginBool(fn(port, kind, buffer, size, returned));
}

bool CPlaySDKModule::PlayApi_ResetBuffer(long port, unsigned long kind)
{
    auto fn = Bind<FN_ResetBuffer>();
    return fn && PluginBool(fn(port, kind));
}

bool CPlaySDKModule::PlayApi_ResetSourceBuffer(long port)
{
    return PortCall<FN_ResetSourceBuffer>(port);
}

// A missing function looks the same as an empty buffer, because both give 0.
unsigned long CPlaySDKModule::PlayApi_GetSourceBufferRemain(long port)
{
    auto fn = Bind<FN_GetSourceBufferRemain>();
    return fn ? fn(port) : 0;
}

unsigned long CPlaySDKModule::PlayApi_GetBufferValue(long port, unsigned long kind)
{
    auto fn = Bind<FN_GetBufferValue>();
    return fn ? fn(port, kind) : 0;
}

bool CPlaySDKModule::PlayApi_RefreshPlay(long port)
{
    return PortCall<FN_RefreshPlay>(port);
}

bool CPlaySDKModule::PlayApi_StartDataRecord(long port, char *path, int format)
{
    auto fn = Bind<FN_StartDataRecord>();
    return fn && PluginBool(fn(port, path, format));
}

bool CPlaySDKModule::PlayApi_StopDataRecord(long port)
{
    return PortCall<FN_StopDataRecord>(port);
}

// data travels without a size, so nothing here can check it against kind.
bool CPlaySDKModule::PlayApi_SetParam(long port, long kind, void *data)
{
    auto fn = Bind<FN_SetParam>();
    return fn && PluginBool(fn(port, kind, data));
}

bool CPlaySDKModule::PlayApi_SetFileEndCallBack(long port, PlayApi_FileEndCallback callback, long user)
{
    auto fn = Bind<FN_SetFileEndCallBack>();
    return fn && PluginBool(fn(port, callback, user));
}

// user is a pointer here but a long in the other callback setters, so take care when copying a
// call from one to another.
bool CPlaySDKModule::PlayApi_SetNeedDecodePasswordCallbackFun(long port, PlayApi_PasswordCallback callback,
                                                              void *user)
{
    auto fn = Bind<FN_SetNeedDecodePasswordCallbackFun>();
    return fn && PluginBool(fn(port, callback, user));
}

bool CPlaySDKModule::PlayApi_OpenFile(long port, char *path)
{
    auto fn = Bind<FN_OpenFile>();
    return fn && PluginBool(fn(port, path));
}

// Uses PlayApi_FileRefLongCallback, not the PlayApi_FileRefCallback of PlayApi_OpenFileEx; the two
// aliases name different declared types.
bool CPlaySDKModule::PlayApi_SetFileRefCallBack(long port, PlayApi_FileRefLongCallback callback, long user)
{
    auto fn = Bind<FN_SetFileRefCallBack>();
    return fn && PluginBool(fn(port, callback, user));
}

bool CPlaySDKModule::PlayApi_SetDisplayCallBack(long port, PlayApi_DisplayCallback callback, long user)
{
    auto fn = Bind<FN_SetDisplayCallBack>();
    return fn && PluginBool(fn(port, callback, user));
}

bool CPlaySDKModule::PlayApi_InitDDraw(void *window)
{
    auto fn = Bind<FN_InitDDraw>();
    return fn && PluginBool(fn(window));
}

// Five longs follow each other, so a swapped pair would still compile; keep the order the same in
// the signature and the call.
bool CPlaySDKModule::PlayApi_OpenAudioRecord(PlayApi_AudioRecordCallback callback, long arg2, long arg3, long arg4,
                                             long arg5, long arg6)
{
    auto fn = Bind<FN_OpenAudioRecord>();
    return fn && PluginBool(fn(callback, arg2, arg3, arg4, arg5, arg6));
}

bool CPlaySDKModule::PlayApi_CloseAudioRecord()
{
    auto fn = Bind<FN_CloseAudioRecord>();
    return fn && PluginBool(fn());
}

#include "KQDecoder.h"

#include "OSLayer.h"

#include <codecbridge/CodecBridge.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <new>

namespace framedeck {

bool ListBuf_st::Usable(const AVDEC_PICTURE &picture)
{
    const int w = picture.nWidth, h = picture.nHeight;
    return w > 0 && h > 0 && !(w & 1) && !(h & 1) && picture.pY && picture.pU && picture.pV
           && picture.nStrideY >= w && picture.nStrideU >= w / 2 && picture.nStrideV >= w / 2;
}

// Packs the three planes, each copied whole only when its rows are tight.
void ListBuf_st::Copy(const AVDEC_PICTURE &picture, unsigned char *out)
{
    const int w = picture.nWidth, h = picture.nHeight;
    const struct
    {
        const std::uint8_t *src;
        int stride, width, rows;
    } planes[3] = {{picture.pY, picture.nStrideY, w, h},
                   {picture.pU, picture.nStrideU, w / 2, h / 2},
                   {picture.pV, picture.nStrideV, w / 2, h / 2}};
    for (const auto &p : planes) {
        if (p.stride == p.width) {
            std::memcpy(out, p.src, static_cast<std::size_t>(p.width) * p.rows);
            out += static_cast<std::size_t>(p.width) * p.rows;
            continue;
        }
        for (int r = 0; r < p.rows; ++r) {
            std::memcpy(out, p.src + static_cast<std::size_t>(r) * p.stride,
                        static_cast<std::size_t>(p.width));
            out += p.width;
        }
    }
}

bool ListBuf_st::PushData(const AVDEC_PICTURE &picture)
{
    if (!Usable(picture))
        return false;
    if (count >= kSlots) {
        // The reader takes one picture per decode call: the oldest goes, the
        // decoder never waits.
        readPos = (readPos + 1) % kSlots;
        --count;
    }
    Slot &slot = slots[writePos];
    const std::size_t bytes = static_cast<std::size_t>(picture.nWidth) * picture.nHeight * 3 / 2;
    // A slot grows only when a larger picture arrives: no allocation per frame.
    if (slot.data.size() < bytes) {
        try {
            slot.data.resize(bytes);
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    Copy(picture, slot.data.data());
    slot.width = picture.nWidth;
    slot.height = picture.nHeight;
    writePos = (writePos + 1) % kSlots;
    ++count;
    return true;
}

void ListBuf_st::Clear()
{
    for (Slot &s : slots) {
        std::vector<unsigned char>().swap(s.data);
        s.width = s.height = 0;
    }
    writePos = readPos = count = 0;
}

KQDecoder::~KQDecoder()
{
    Unload();
}

namespace {

// The absolute path of the module (this library, or the program it is linked
// into) that holds addr. dladdr gives the name the module was loaded under,
// which may be relative; the process's map of mappings always has it whole.
std::string ModulePath(const void *addr)
{
    Dl_info info{};
    if (dladdr(addr, &info) && info.dli_fname && info.dli_fname[0] == '/')
        return info.dli_fname;
    std::FILE *maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return {};
    std::string found;
    char line[4096];
    const auto a = reinterpret_cast<std::uintptr_t>(addr);
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long begin = 0, end = 0;
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &begin, &end, &pathAt) < 2 || !pathAt)
            continue;
        if (a >= begin && a < end && line[pathAt] == '/') {
            found = line + pathAt;
            while (!found.empty() && (found.back() == '\n' || found.back() == ' '))
                found.pop_back();
            break;
        }
    }
    std::fclose(maps);
    return found;
}

} // namespace

namespace {

std::mutex g_pathMutex;
std::string g_libraryPath;

} // namespace

void KQDecoder::SetDefaultLibraryPath(const std::string &path)
{
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_libraryPath = path;
}

std::string KQDecoder::ChosenLibraryPath()
{
    std::lock_guard<std::mutex> lock(g_pathMutex);
    return g_libraryPath;
}

std::string KQDecoder::DefaultLibraryPath()
{
    {
        std::lock_guard<std::mutex> lock(g_pathMutex);
        if (!g_libraryPath.empty())
            return g_libraryPath;
    }
    std::string dir = ModulePath(reinterpret_cast<const void *>(&KQDecoder::DefaultLibraryPath));
    const std::size_t slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    return dir + "/" + kLibraryName;
}

int KQDecoder::init()
{
    return init(DefaultLibraryPath());
}

int KQDecoder::init(const std::string &libraryPath)
{
    Unload();
    m_library = LoadLibraryEx(libraryPath.c_str());
    if (!m_library) {
        DebugLog("LoadLibraryEx %s Failed: %s", libraryPath.c_str(), dlerror());
        return -1;
    }
    auto create = reinterpret_cast<CreateAVDecoderFn>(GetProcAddressEx(m_library, "CreateAVDecoder"));
    if (!create) {
        Unload();
        return -1;
    }
    void *object = nullptr;
    if (create(&object) != 0 || !object) {
        DebugLog("CreateAVDecoder failed");
        Unload();
        return -1;
    }
    m_decoder = static_cast<IAVDecoder *>(object);
    const std::int32_t compat = 28;
    m_decoder->SetOption(AVDEC_OPTION_COMPAT, &compat, 0);
    AVDEC_OPEN_PARAM param{};
    std::memcpy(param.subtype, MEDIASUBTYPE_FFMPEG, sizeof param.subtype);
    param.pfnOutput = &KQDecoder::CpuDelivery;
    const int opened = m_decoder->Open(&param);
    if (opened < 0) {
        // A decoder that did not open would fail every frame: keep none.
        Unload();
        return opened;
    }
    return opened;
}

void KQDecoder::Unload()
{
    if (m_decoder) {
        m_decoder->Close(nullptr);
        m_decoder->Release();
        m_decoder = nullptr;
    }
    if (m_library) {
        FreeLibraryEx(m_library);
        m_library = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ring.Clear();
}

int KQDecoder::CpuDelivery(AVDEC_PICTURE *picture)
{
    if (!picture || !picture->pContext)
        return -1;
    auto *self = static_cast<KQDecoder *>(picture->pContext);
    if (picture->nWidth <= 0 || picture->nHeight <= 0)
        return -1;
    // Pictures arrive on the thread that calls decode, which takes one per
    // call: waiting here for room would never end, so a full ring drops its
    // oldest picture.
    std::lock_guard<std::mutex> lock(self->m_mutex);
    // The picture next in line goes straight into the caller's output when it
    // is of the output's size: one copy instead of two.
    const long long bytes = static_cast<long long>(picture->nWidth) * picture->nHeight * 3 / 2;
    if (self->m_target && !self->m_targetFilled && self->m_ring.count == 0
        && bytes == self->m_targetSize && ListBuf_st::Usable(*picture)) {
        ListBuf_st::Copy(*picture, self->m_target);
        self->m_targetFilled = true;
        self->m_lastWidth = picture->nWidth;
        self->m_lastHeight = picture->nHeight;
        return 0;
    }
    return self->m_ring.PushData(*picture) ? 0 : -1;
}

int KQDecoder::decode(const unsigned char *input, int length, unsigned char *output,
                      int outputSize, int, int)
{
    if (!m_decoder)
        return 0;
    AVDEC_INPUT in{input, length, 0};
    AVDEC_CONTEXT ctx{};
    ctx.pContext = this;
    ctx.nDeliver = 1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target = output;
        m_targetSize = outputSize;
        m_targetFilled = false;
    }
    const int decoded = m_decoder->Decode(&in, &ctx);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_target = nullptr;
    if (m_targetFilled)
        return 1;
    if (m_ring.count == 0)
        return decoded < 0 ? -1 : 0;
    const ListBuf_st::Slot &slot = m_ring.slots[m_ring.readPos];
    m_ring.readPos = (m_ring.readPos + 1) % ListBuf_st::kSlots;
    --m_ring.count;
    const long long bytes = static_cast<long long>(slot.width) * slot.height * 3 / 2;
    // The output was sized for the stream's picture; a picture of another size
    // is never squeezed into it.
    if (!output || bytes != outputSize) {
        DebugLog("decoded picture %dx%d does not fit the %d-byte slot", slot.width, slot.height,
                 outputSize);
        return -1;
    }
    std::memcpy(output, slot.data.data(), static_cast<std::size_t>(bytes));
    m_lastWidth = slot.width;
    m_lastHeight = slot.height;
    return 1;
}

int KQDecoder::reset()
{
    if (m_decoder)
        m_decoder->Reset(0);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ring.Clear();
    return 0;
}

int KQDecoder::resize(int width, int height)
{
    if (width == m_resizeWidth && height == m_resizeHeight)
        return 0;
    m_resizeWidth = width;
    m_resizeHeight = height;
    return reset();
}

} // namespace framedeck

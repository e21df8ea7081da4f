/*
 * Encodes a planar 4:2:0 picture as a JPEG with libjpeg, either into the caller's buffer or
 * through a temporary buffer into a file. PicJpeg_Enc checks the arguments and cuts the size to
 * multiples of 16, then Encode feeds the planes to libjpeg in bands without colour conversion. Any
 * libjpeg error, a full output buffer included, jumps back into Encode, which frees the compressor
 * and gives 0.
 */
#include "EncodePic.h"

#include "PictureFile.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>

#include <jpeglib.h>

namespace framedeck {

namespace {

// libjpeg's default error handler ends the process; this one jumps back.
struct ErrorManager
{
    // Must stay the first member: OnError casts libjpeg's pointer to it back to the whole
    // ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return to it, hence the jump.
void OnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

// Keeps libjpeg's messages off stderr.
void OnMessage(j_common_ptr) {}

// A destination of fixed size: running out of room is an error, never a
// wrap-around that would write over the image already encoded.
void InitDestination(j_compress_ptr) {}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    // error_exit jumps out to Encode, so the return below is not reached.
    cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    return FALSE;
}

// Nothing to flush: the bytes are already in the caller's buffer, and free_in_buffer tells how
// many.
void TermDestination(j_compress_ptr) {}

int Encode(unsigned char *output, int outputSize, const unsigned char *picture, int width,
           int height, int encWidth, int encHeight)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    jpeg_destination_mgr dest;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnMessage;
    // Set before jpeg_create_compress, since that call can already raise an error.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    dest.next_output_byte = output;
    dest.free_in_buffer = static_cast<std::size_t>(outputSize);
    dest.init_destination = InitDestination;
    dest.empty_output_buffer = EmptyOutputBuffer;
    dest.term_destination = TermDestination;
    cinfo.dest = &dest;

    cinfo.image_width = static_cast<JDIMENSION>(encWidth);
    cinfo.image_height = static_cast<JDIMENSION>(encHeight);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_YCbCr;
    // Needs in_color_space to be set, and resets raw_data_in, the sampling factors and the DCT
    // method, so those are assigned after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    cinfo.raw_data_in = TRUE;
    // Two luma samples per chroma sample in each direction is 4:2:0, which makes one raw band 16
    // luma rows and 8 rows of each chroma plane.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.comp_info[1].h_samp_factor = 1;
    cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = 1;
    cinfo.comp_info[2].v_samp_factor = 1;
    cinfo.CCIR601_sampling = FALSE;
    cinfo.dct_method = JDCT_IFAST;
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    const std::size_t luma = static_cast<std::size_t>(width) * height;
    const unsigned char *uPlane = picture + luma;
    // Luma plus a quarter of it for U: at 352x288, U starts at 101376 and V at 126720.
    const unsigned char *vPlane = picture + luma * 5 / 4;
    const int cw = width / 2;
    JSAMPROW yRows[16], uRows[8], vRows[8];
    JSAMPARRAY planes[3] = {yRows, uRows, vRows};
    // Bands of 16 luma rows and 8 rows of each chroma plane; columns beyond
    // the encoded width are left out by the row stride.
    for (int band = 0; band < encHeight; band += 16) {
        for (int i = 0; i < 16; ++i)
            yRows[i] = const_cast<JSAMPROW>(picture + static_cast<std::size_t>(band + i) * width);
        for (int i = 0; i < 8; ++i) {
            const std::size_t off = static_cast<std::size_t>(band / 2 + i) * cw;
            uRows[i] = const_cast<JSAMPROW>(uPlane + off);
            vRows[i] = const_cast<JSAMPROW>(vPlane + off);
        }
        // encHeight is a multiple of 16, so each band is full and no row pointer passes the end of
        // the picture.
        jpeg_write_raw_data(&cinfo, planes, 16);
    }
    jpeg_finish_compress(&cinfo);
    // Counted only after jpeg_finish_compress, which still writes the remaining data and the end
    // marker.
    const int written = outputSize - static_cast<int>(dest.free_in_buffer);
    jpeg_destroy_compress(&cinfo);
    return written;
}

} // namespace

} // namespace framedeck

int PicJpeg_Enc(unsigned char *output, int outputSize, const unsigned char *picture, int width,
                int height)
{
    if (!output || outputSize <= 0)
        return 0;
    if (!framedeck::PictureArgsValid(picture, static_cast<long long>(width) * height * 3 / 2, width,
                                     height))
        return 0;
    // Rounds down to whole 16x16 blocks: 1920x1080 is encoded as 1920x1072, without its lowest 8
    // rows. A side below 16 becomes 0 and is refused.
    const int encWidth = width & ~15;
    const int encHeight = height & ~15;
    if (encWidth < 16 || encHeight < 16)
        return 0;
    return framedeck::Encode(output, outputSize, picture, width, height, encWidth, encHeight);
}

namespace framedeck {

int EncodePic::PictureJpeg_Enc(const unsigned char *picture, int width, int height,
                               const char *path)
{
    if (!path || !*path
        || !PictureArgsValid(picture, static_cast<long long>(width) * height * 3 / 2, width,
                             height))
        return 0;
    // Four bytes a pixel is more than a quality-100 4:2:0 image needs.
    const std::size_t capacity = static_cast<std::size_t>(width) * height * 4;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[capacity]);
    if (!buffer)
        return 0;
    const int bytes = PicJpeg_Enc(buffer.get(), static_cast<int>(capacity), picture, width, height);
    // The file is written only after a complete encode, so a failed one leaves the path untouched.
    if (bytes <= 0)
        return 0;
    return WriteWholeFile(path, buffer.get(), static_cast<std::size_t>(bytes));
}

} // namespace framedeck

#pragma once
// The reference pictures of a fixture: ffmpeg's own decoding of an H.264
// file, each picture converted by the converter and hashed as 24-bit rows.
#include "MediaFixtures.h"
#include "YV12ToRGB24.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QImage>

#include <cstdio>
#include <string>
#include <vector>

namespace logictest {

inline std::vector<std::string> ConvertedFfmpegPictures(const std::string &h264, int width, int height)
{
    const std::string cmd = "ffmpeg -nostdin -v error -threads 1 -f h264 -i '" + wdtest::FixturePath(h264)
        + "' -f rawvideo -pix_fmt yuv420p -";
    FILE *pipe = popen(cmd.c_str(), "r");
    std::vector<std::string> md5s;
    const size_t luma = static_cast<size_t>(width) * height;
    std::vector<unsigned char> i420(luma * 3 / 2);
    std::vector<unsigned char> rgb(luma * 3);
    while (pipe && std::fread(i420.data(), 1, i420.size(), pipe) == i420.size()) {
        YV12ToRGB24DI_xme(rgb.data(), width * 3, i420.data(), i420.data() + luma, i420.data() + luma * 5 / 4,
                          width, width / 2, static_cast<unsigned>(width), height);
        const QByteArrayView bytes(reinterpret_cast<const char *>(rgb.data()), static_cast<qsizetype>(rgb.size()));
        md5s.push_back(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString());
    }
    if (pipe)
        pclose(pipe);
    return md5s;
}

// The MD5 of a picture's pixels as 24-bit rows (blue, green, red), as
// ConvertedFfmpegPictures hashes them, whatever format the renderer handed.
inline std::string RowsMd5(const QImage &handed)
{
    const QImage picture = handed.convertToFormat(QImage::Format_BGR888);
    QCryptographicHash md5(QCryptographicHash::Md5);
    for (int y = 0; y < picture.height(); ++y)
        md5.addData(QByteArrayView(reinterpret_cast<const char *>(picture.constScanLine(y)), picture.width() * 3));
    return md5.result().toHex().toStdString();
}

} // namespace logictest

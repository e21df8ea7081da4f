#include "PasswordCodec.h"

#include "AppPaths.h"
#include "BlowFish.h"
#include "FileCaps.h"
#include "TextConvert.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <mutex>
#include <sys/stat.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Built-in codec key, used when Config.ini does not name one.
const char kDefaultKeyHex[] = "3a7e91c4d20f6b58";
constexpr int kCipherKeyBytes = 8;

// What identifies one version of a file: a save replaces the file (new
// inode) or at least changes its time stamps.
struct FileStamp
{
    QByteArray path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp &o) const
    {
        return path == o.path && exists == o.exists && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp StampOf(const QString &path)
{
    FileStamp stamp;
    stamp.path = QFile::encodeName(path);
    struct stat st {};
    if (::stat(stamp.path.constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

// The key schedule costs 521 block encryptions, and every device record of a
// device file passes through here: each thread keeps the cipher of the key it
// used last.
const CBlowFish &Cipher()
{
    thread_local QByteArray cachedKey;
    thread_local std::unique_ptr<CBlowFish> cached;
    const QByteArray key = PasswordCodecKey();
    if (!cached || key != cachedKey) {
        cached = std::make_unique<CBlowFish>(reinterpret_cast<const unsigned char *>(key.constData()), kCipherKeyBytes,
                                             CBlowFish::SBlock(0, 0));
        cachedKey = key;
    }
    return *cached;
}

std::size_t PaddedSize(std::size_t textBytes)
{
    return textBytes + 8 - textBytes % 8;
}

// Writes the hex text of plain to out; bounded also writes the terminating
// zero and refuses an output that does not fit outSize.
int Encode(const char *plain, char *out, bool bounded, std::size_t outSize)
{
    if (!plain || !out)
        return 0;
    const std::size_t n = std::strlen(plain);
    const std::size_t c = PaddedSize(n);
    if (bounded && (outSize == 0 || c > (outSize - 1) / 2))
        return 0;

    std::vector<unsigned char> work(c + 1, 0);
    std::memcpy(work.data(), plain, n);
    std::vector<unsigned char> cipher(c + 1, 0);
    Cipher().Encrypt(work.data(), cipher.data(), static_cast<unsigned long>(c), CBlowFish::ECB);

    SC_TO_DC(cipher.data(), out, c);
    if (bounded)
        out[2 * c] = '\0';
    return 1;
}

// Decodes hex into plain (with its zero); false for a refused text.
bool Decode(const char *hex, std::vector<char> *plain)
{
    const std::size_t n = std::strlen(hex);
    if (n % 2 != 0 || n > kCodecMaxHexChars)
        return false;
    const std::size_t cipherBytes = n / 2;
    std::vector<unsigned char> cipher(cipherBytes + 1, 0);
    if (!DC_TO_SC(hex, cipher.data(), cipherBytes))
        return false;
    if (cipherBytes % 8 != 0)
        return false;

    std::vector<unsigned char> clear(cipherBytes + 1, 0);
    if (cipherBytes > 0)
        Cipher().Decrypt(cipher.data(), clear.data(), static_cast<unsigned long>(cipherBytes),
                             CBlowFish::ECB);
    // The zero padding ends the text; the extra zero byte ends a text without one.
    const std::size_t len = std::strlen(reinterpret_cast<const char *>(clear.data()));
    plain->assign(clear.begin(), clear.begin() + static_cast<std::ptrdiff_t>(len) + 1);
    return true;
}

} // namespace

QByteArray PasswordCodecKey()
{
    // Every password of a device file passes through here: the setting is
    // read again only when the file is another one or has changed. The lock
    // guards the cached stamp and key: any thread may read a device file.
    static std::mutex cacheMutex;
    static FileStamp cachedStamp;
    static QByteArray cachedKey;
    const QString path = CAppPaths::GlobalConfigFile();
    const FileStamp stamp = StampOf(path);
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (!cachedKey.isEmpty() && stamp == cachedStamp)
            return cachedKey;
    }

    // A file over the cap is not parsed (it is moved aside at login): the default key.
    QByteArray text;
    if (QFileInfo(path).size() <= kMaxIniFileBytes) {
        const QSettings settings(path, QSettings::IniFormat);
        text = settings.value(QStringLiteral("Security/PasswordKey")).toString().toLatin1();
    }
    QByteArray key = QByteArray::fromHex(text);
    if (text.size() != 2 * kCipherKeyBytes || key.size() != kCipherKeyBytes
        || key.toHex().compare(text, Qt::CaseInsensitive) != 0)
        key = QByteArray::fromHex(kDefaultKeyHex);

    std::lock_guard<std::mutex> lock(cacheMutex);
    cachedStamp = stamp;
    cachedKey = key;
    return key;
}

int EncryptStringEX(const char *plain, char *out)
{
    return Encode(plain, out, false, 0);
}

int EncryptStringEX(const char *plain, char *out, std::size_t outSize)
{
    return Encode(plain, out, true, outSize);
}

int DecryptStringEX(const char *hex, char *out)
{
    if (!hex || !out)
        return 0;
    std::vector<char> plain;
    if (!Decode(hex, &plain))
        return 0;
    std::memcpy(out, plain.data(), plain.size());
    return 1;
}

int DecryptStringEX(const char *hex, char *out, std::size_t outSize)
{
    if (!hex || !out)
        return 0;
    std::vector<char> plain;
    if (!Decode(hex, &plain) || plain.size() > outSize)
        return 0;
    std::memcpy(out, plain.data(), plain.size());
    return 1;
}

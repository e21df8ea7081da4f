#include "PasswordCodec.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "BlowFish.h"
#include "FileCaps.h"
#include "TextConvert.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSettings>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The key every value was encrypted under before installations had their own:
// files written then are still read with it.
const char kBuiltInKeyHex[] = "3a7e91c4d20f6b58";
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

// The key a text of 16 hex digits names; empty for any other text.
QByteArray KeyFromHex(const QByteArray &text)
{
    const QByteArray key = QByteArray::fromHex(text);
    if (text.size() != 2 * kCipherKeyBytes || key.size() != kCipherKeyBytes
        || key.toHex().compare(text, Qt::CaseInsensitive) != 0)
        return QByteArray();
    return key;
}

QByteArray ReadKeyFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return KeyFromHex(file.read(4 * kCipherKeyBytes).trimmed());
}

// Makes the installation's key file when there is none yet. The file is
// written owner-only under a temporary name and linked into place, so that of
// two programs starting on one tree only one key wins and both use it.
QByteArray MakeKeyFile(const QString &path)
{
    QByteArray key(kCipherKeyBytes, '\0');
    QRandomGenerator::system()->generate(key.begin(), key.end());
    const QByteArray text = key.toHex() + '\n';

    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return QByteArray();
    bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0
        && ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size() && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    const bool linked = written && ::link(temp.constData(), target.constData()) == 0;
    ::unlink(temp.constData());
    if (linked)
        return key;
    // Another program made it first: use that one.
    return ReadKeyFile(path);
}

// The key schedule costs 521 block encryptions, and every device record of a
// device file passes through here: each thread keeps the ciphers of the two
// keys it used last (the installation's and the built-in one).
const CBlowFish &Cipher(const QByteArray &key)
{
    struct Entry
    {
        QByteArray key;
        std::unique_ptr<CBlowFish> cipher;
    };
    thread_local Entry entries[2];
    thread_local int nextSlot = 0;
    for (const Entry &e : entries)
        if (e.cipher && e.key == key)
            return *e.cipher;
    Entry &slot = entries[nextSlot];
    nextSlot = 1 - nextSlot;
    slot.cipher = std::make_unique<CBlowFish>(reinterpret_cast<const unsigned char *>(key.constData()),
                                              kCipherKeyBytes, CBlowFish::SBlock(0, 0));
    slot.key = key;
    return *slot.cipher;
}

std::size_t PaddedSize(std::size_t textBytes)
{
    return textBytes + 8 - textBytes % 8;
}

// Writes the hex text of plain to out; bounded also writes the terminating
// zero and refuses an output that does not fit outSize.
int Encode(const QByteArray &key, const char *plain, char *out, bool bounded, std::size_t outSize)
{
    if (!plain || !out || key.size() != kCipherKeyBytes)
        return 0;
    const std::size_t n = std::strlen(plain);
    const std::size_t c = PaddedSize(n);
    if (bounded && (outSize == 0 || c > (outSize - 1) / 2))
        return 0;

    std::vector<unsigned char> work(c + 1, 0);
    std::memcpy(work.data(), plain, n);
    std::vector<unsigned char> cipher(c + 1, 0);
    Cipher(key).Encrypt(work.data(), cipher.data(), static_cast<unsigned long>(c), CBlowFish::ECB);

    SC_TO_DC(cipher.data(), out, c);
    if (bounded)
        out[2 * c] = '\0';
    return 1;
}

// Decodes hex into plain (with its zero); false for a refused text.
bool Decode(const QByteArray &key, const char *hex, std::vector<char> *plain)
{
    if (key.size() != kCipherKeyBytes)
        return false;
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
        Cipher(key).Decrypt(cipher.data(), clear.data(), static_cast<unsigned long>(cipherBytes), CBlowFish::ECB);
    // The zero padding ends the text; the extra zero byte ends a text without one.
    const std::size_t len = std::strlen(reinterpret_cast<const char *>(clear.data()));
    plain->assign(clear.begin(), clear.begin() + static_cast<std::ptrdiff_t>(len) + 1);
    return true;
}

} // namespace

QByteArray BuiltInCodecKey()
{
    return QByteArray::fromHex(kBuiltInKeyHex);
}

QString PasswordKeyFile()
{
    return CAppPaths::UserDir() + QStringLiteral("/PasswordKey");
}

namespace {

// Where the installation's key came from.
enum class KeySource {
    BuiltIn, // none of its own: no key file (made or not), no User folder
    Setting, // Security/PasswordKey of the global Config.ini
    File,    // the key file, as found
    Made,    // the key file, made by this process
};

// What every caller of the key shares; guarded by KeyState().mutex, which
// is also held while the key file is made or set aside: any thread may read
// or write a device file.
struct InstallationKeyState
{
    std::mutex mutex;
    FileStamp config;
    FileStamp keyFile;
    QByteArray key;
    KeySource source = KeySource::BuiltIn;
    // Settled: the key came from the setting or the key file, or making one
    // was tried; a key file is then not looked for again until a file changes.
    bool settled = false;
    // The key file this process set aside as unreadable: the key made in its
    // place needs no report of its own.
    QString setAside;
    // The key and file of the last report of passwords it cannot read.
    QByteArray reportedKey;
    QString reportedPath;
};

InstallationKeyState &KeyState()
{
    static InstallationKeyState state;
    return state;
}

// The installation's key; make says whether a missing key file is made.
QByteArray InstallationKey(bool make)
{
    // Every password of a device file passes through here: the files are
    // read again only when one of them is another one or has changed.
    InstallationKeyState &state = KeyState();
    const QString configPath = CAppPaths::GlobalConfigFile();
    const QString keyPath = PasswordKeyFile();
    std::lock_guard<std::mutex> lock(state.mutex);
    const FileStamp configStamp = StampOf(configPath);
    FileStamp keyStamp = StampOf(keyPath);
    if (!state.key.isEmpty() && configStamp == state.config && keyStamp == state.keyFile && (!make || state.settled))
        return state.key;

    // A key set in the global settings (by an administrator, or an older
    // version's installer) stays the installation's key.
    // A settings file over the cap is not parsed (it is moved aside at login).
    QByteArray key;
    KeySource source = KeySource::BuiltIn;
    if (QFileInfo(configPath).size() <= kMaxIniFileBytes) {
        const QSettings settings(configPath, QSettings::IniFormat);
        key = KeyFromHex(settings.value(QStringLiteral("Security/PasswordKey")).toString().toLatin1());
        if (!key.isEmpty())
            source = KeySource::Setting;
    }
    if (key.isEmpty() && keyStamp.exists) {
        key = ReadKeyFile(keyPath);
        if (!key.isEmpty()) {
            source = KeySource::File;
        } else {
            // Never written over nor replaced in place: kept aside, and told.
            const QString keptAs = AtomicFile::SetAsideDamaged(
                keyPath, QStringLiteral("it holds no password key of 16 hexadecimal digits; the passwords stored "
                                        "under it cannot be read and are kept as they are"));
            if (!keptAs.isEmpty())
                state.setAside = keyPath;
            keyStamp = StampOf(keyPath);
        }
    }
    bool settled = !key.isEmpty() || keyStamp.exists;
    if (key.isEmpty() && !keyStamp.exists && make) {
        settled = true;
        if (QFileInfo(CAppPaths::UserDir()).isDir()) {
            key = MakeKeyFile(keyPath);
            keyStamp = StampOf(keyPath);
            if (key.isEmpty())
                qWarning().noquote() << "Password key file" << keyPath << "could not be made";
            else
                source = KeySource::Made;
        }
    }
    // Without a key of its own (no User folder, or a key file that cannot be
    // made or moved aside) the installation keeps writing what older versions
    // wrote.
    if (key.isEmpty()) {
        key = BuiltInCodecKey();
        source = KeySource::BuiltIn;
    }

    state.config = configStamp;
    state.keyFile = keyStamp;
    state.key = key;
    state.source = source;
    state.settled = settled;
    return key;
}

} // namespace

void ReportUnreadableStoredPasswords()
{
    InstallationKeyState &state = KeyState();
    QString path, reason;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        const bool setting = state.source == KeySource::Setting;
        path = setting ? CAppPaths::GlobalConfigFile() : PasswordKeyFile();
        if (state.key == state.reportedKey && path == state.reportedPath)
            return;
        // A key file set aside as unreadable was reported then; that report
        // tells what became of the passwords stored under it.
        const bool replacesSetAside = state.setAside == path
            && (state.source == KeySource::Made || state.source == KeySource::BuiltIn);
        state.reportedKey = state.key;
        state.reportedPath = path;
        if (replacesSetAside)
            return;
        switch (state.source) {
        case KeySource::Setting:
            reason = QStringLiteral("its Security/PasswordKey does not decrypt the passwords stored in the files");
            break;
        case KeySource::File:
            reason = QStringLiteral("it does not decrypt the passwords stored in the files, which were made "
                                    "under another key");
            break;
        case KeySource::Made:
            reason = QStringLiteral("it was missing and a new key was made, which does not decrypt the passwords "
                                    "stored under the former one");
            break;
        case KeySource::BuiltIn:
            reason = QStringLiteral("it is missing, and the passwords stored under it cannot be read");
            break;
        }
    }
    AtomicFile::ReportDamaged(path, reason + QStringLiteral("; those passwords are kept as they are: type them "
                                                            "again, or put the right key back"),
                              QString());
}

QString PasswordKeyCheck(const QByteArray &key)
{
    const QByteArray mac = QMessageAuthenticationCode::hash(QByteArrayLiteral("password key check"), key,
                                                            QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.left(kKeyCheckBytes).toHex().toUpper());
}

QByteArray PasswordCodecKey()
{
    return InstallationKey(true);
}

QByteArray ExistingPasswordCodecKey()
{
    return InstallationKey(false);
}

int EncryptStringEX(const char *plain, char *out)
{
    return Encode(PasswordCodecKey(), plain, out, false, 0);
}

int EncryptStringEX(const char *plain, char *out, std::size_t outSize)
{
    return Encode(PasswordCodecKey(), plain, out, true, outSize);
}

int EncryptStringWithKey(const QByteArray &key, const char *plain, char *out, std::size_t outSize)
{
    return Encode(key, plain, out, true, outSize);
}

int DecryptStringEX(const char *hex, char *out)
{
    if (!hex || !out)
        return 0;
    std::vector<char> plain;
    if (!Decode(ExistingPasswordCodecKey(), hex, &plain))
        return 0;
    std::memcpy(out, plain.data(), plain.size());
    return 1;
}

int DecryptStringEX(const char *hex, char *out, std::size_t outSize)
{
    return DecryptStringWithKey(ExistingPasswordCodecKey(), hex, out, outSize);
}

int DecryptStringWithKey(const QByteArray &key, const char *hex, char *out, std::size_t outSize)
{
    if (!hex || !out)
        return 0;
    std::vector<char> plain;
    if (!Decode(key, hex, &plain) || plain.size() > outSize)
        return 0;
    std::memcpy(out, plain.data(), plain.size());
    return 1;
}

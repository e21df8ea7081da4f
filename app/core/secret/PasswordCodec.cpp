#include "PasswordCodec.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "BlowFish.h"
#include "FileCaps.h"
#include "RegularFile.h"
#include "TextConvert.h"
#include "XmlModelFile.h"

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
#include <cerrno>
#include <algorithm>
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

// A link to nothing, or one that leads round, still stands in the file's place.
FileStamp StampOf(const QString &path)
{
    FileStamp stamp;
    stamp.path = QFile::encodeName(path);
    struct stat st {};
    if (::stat(stamp.path.constData(), &st) != 0 && ::lstat(stamp.path.constData(), &st) != 0)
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

// The program writes its key and a line end; an editor may add blank space
// or a line end of its own. Anything past this is no key file's.
constexpr std::size_t kMostKeyFileBytes = 4096;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What stands at the key file's place.
struct KeyFileLook
{
    enum State {
        Missing,   // nothing
        Key,       // a file holding a key
        Malformed, // a file read whole that holds no key
        Unusable,  // something that cannot be used as it is and may hold the
                   // right key: it cannot be opened or read as a file, or
                   // its key is followed by other text
    };
    State state = Missing;
    QByteArray key;
    CReason why; // Malformed and Unusable
};

// The UTF-8 byte-order mark some editors put at the start of a file they save.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr std::size_t kUtf8MarkBytes = sizeof kUtf8Mark - 1;

// The key file's bytes judged: a key of 16 hex digits, blank space around it
// and nothing else; a byte-order mark at the start counts as blank space.
// Whatever begins with 16 digits may be the right key with something added:
// it is left as it is, never replaced.
void JudgeKeyText(const char *text, std::size_t size, bool longer, KeyFileLook &look)
{
    std::size_t at = 0;
    if (size >= kUtf8MarkBytes && std::memcmp(text, kUtf8Mark, kUtf8MarkBytes) == 0)
        at = kUtf8MarkBytes;
    while (at < size && IsBlank(text[at]))
        ++at;
    std::size_t digits = 0;
    while (at + digits < size && IsHexDigit(text[at + digits]))
        ++digits;
    std::size_t after = at + digits;
    while (after < size && IsBlank(text[after]))
        ++after;
    if (digits == 2 * kCipherKeyBytes && after == size && !longer) {
        look.state = KeyFileLook::Key;
        look.key = KeyFromHex(QByteArray(text + at, static_cast<int>(digits)));
        return;
    }
    look.state = digits >= 2 * kCipherKeyBytes ? KeyFileLook::Unusable : KeyFileLook::Malformed;
    if (size == 0)
        look.why = CReason(AtomicFile::kEmptyFile);
    else if (at == size)
        look.why = CReason(XmlModelFile::kBlankFile);
    else if (digits == 0)
        look.why = CReason(QT_TR_NOOP("Reason.it holds no password key of 16 hexadecimal digits"));
    else if (digits != 2 * kCipherKeyBytes)
        look.why =
            CReason(QT_TR_NOOP("Reason.it begins with %1 hexadecimal digits, not the 16 of a password key"),
                    {QString::number(digits)});
    else if (longer)
        look.why = CReason(
            QT_TR_NOOP("Reason.its password key is followed by more than a key file holds (%1 bytes)"),
            {QString::number(kMostKeyFileBytes)});
    else
        look.why =
            CReason(QT_TR_NOOP("Reason.its password key of 16 hexadecimal digits is followed by other text"));
}

KeyFileLook LookAtKeyFile(const QString &path)
{
    KeyFileLook look;
    const QByteArray name = QFile::encodeName(path);
    const auto systemWords = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    struct stat place {};
    if (::lstat(name.constData(), &place) != 0) {
        if (errno != ENOENT) {
            look.state = KeyFileLook::Unusable;
            look.why = CReason(QT_TR_NOOP("Reason.it cannot be looked at"), {}, systemWords(errno));
        }
        return look;
    }
    look.state = KeyFileLook::Unusable;
    // A pipe in its place would wait for a writer forever.
    RegularFile::Found found = RegularFile::Found::None;
    int error = 0;
    const int fd = RegularFile::Open(name, &found, &error);
    if (fd < 0) {
        if (found == RegularFile::Found::Folder)
            look.why = CReason(AtomicFile::kFolderInPlace);
        else if (found == RegularFile::Found::Other)
            look.why = CReason(QT_TR_NOOP("Reason.not a regular file"));
        else if (S_ISLNK(place.st_mode) && error == ENOENT)
            look.why = CReason(QT_TR_NOOP("Reason.a link to nothing"));
        else
            look.why = CReason(QT_TR_NOOP("Reason.it cannot be opened"), {}, systemWords(error));
        return look;
    }
    // Read whole, up to one byte past what a key file may hold.
    std::vector<char> text(kMostKeyFileBytes + 1);
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            look.why = CReason(QT_TR_NOOP("Reason.it cannot be read"), {}, systemWords(errno));
            ::close(fd);
            return look;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    const bool longer = got > kMostKeyFileBytes;
    JudgeKeyText(text.data(), std::min(got, kMostKeyFileBytes), longer, look);
    return look;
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
    const KeyFileLook other = LookAtKeyFile(path);
    return other.state == KeyFileLook::Key ? other.key : QByteArray();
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
    BuiltIn,  // none of its own: no key file (made or not), no User folder
    Setting,  // Security/PasswordKey of the global Config.ini
    File,     // the key file, as found
    Made,     // the key file, made by this process
    Unusable, // a key file that gives no key and is left in place: none is made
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
    // Whether files were kept as found (no key file made or set aside) when
    // the key was taken: it is taken again when that changes.
    bool keptAsFound = false;
    // The key file this process reported (set aside, left in place as
    // unusable, or missing): what the key became in its place needs no
    // report of its own.
    QString told;
    // The key file last reported as left in place, and why: told once, not
    // each time the settings file changes and the key is looked for again.
    FileStamp toldInPlace;
    CReason toldInPlaceWhy;
    // The key and file of the last report of passwords it cannot read.
    QByteArray reportedKey;
    QString reportedPath;
};

InstallationKeyState &KeyState()
{
    static InstallationKeyState state;
    return state;
}

const char kStoredUnderItKept[] =
    QT_TR_NOOP("Reason.the passwords stored under it cannot be read and are kept as they are");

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
    const bool keptAsFound = AtomicFile::FilesAreKeptAsFound();
    if (!state.key.isEmpty() && configStamp == state.config && keyStamp == state.keyFile &&
        keptAsFound == state.keptAsFound && (!make || state.settled))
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
    const bool mayChange = !keptAsFound;
    if (key.isEmpty() && keyStamp.exists) {
        const KeyFileLook look = LookAtKeyFile(keyPath);
        if (look.state == KeyFileLook::Key) {
            key = look.key;
            source = KeySource::File;
        } else if (look.state == KeyFileLook::Malformed && mayChange) {
            // Read whole and no key: never written over nor replaced in
            // place, kept aside, and told.
            const QString keptAs =
                AtomicFile::SetAsideDamaged(keyPath, look.why.Then(CReason(kStoredUnderItKept)));
            state.told = keyPath;
            keyStamp = StampOf(keyPath);
            if (keptAs.isEmpty())
                source = KeySource::Unusable;
        } else if (look.state != KeyFileLook::Missing) {
            // Malformed, kept as found; or one that cannot be used as it
            // is, which may be the right key out of reach for now: it stays,
            // and no other is made while it is there.
            source = KeySource::Unusable;
            state.told = keyPath;
            const CReason reason = look.why.Then(
                look.state == KeyFileLook::Malformed
                    ? CReason(kStoredUnderItKept)
                    : CReason(QT_TR_NOOP(
                          "Reason.no other key is made: until it can be read, the passwords stored "
                          "under it cannot be, and passwords saved meanwhile are kept as older "
                          "versions kept them, under the built-in key")));
            if (!(keyStamp == state.toldInPlace) || reason != state.toldInPlaceWhy) {
                state.toldInPlace = keyStamp;
                state.toldInPlaceWhy = reason;
                AtomicFile::ReportDamaged(keyPath, reason, QString());
            }
        }
    }
    bool settled = !key.isEmpty() || keyStamp.exists;
    if (key.isEmpty() && !keyStamp.exists && make && mayChange) {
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
    // Without a key of its own (no User folder, a key file that cannot be
    // made, or one that cannot be used) the installation keeps writing what
    // older versions wrote.
    if (key.isEmpty()) {
        key = BuiltInCodecKey();
        if (source != KeySource::Unusable)
            source = KeySource::BuiltIn;
    }

    state.keptAsFound = keptAsFound;
    state.config = configStamp;
    state.keyFile = keyStamp;
    state.key = key;
    state.source = source;
    state.settled = settled;
    return key;
}

} // namespace

void LookAtPasswordKey()
{
    InstallationKeyState &state = KeyState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.key.clear();
        state.told.clear();
        state.toldInPlace = FileStamp();
        state.toldInPlaceWhy = CReason();
        state.reportedKey.clear();
        state.reportedPath.clear();
    }
    InstallationKey(false);
}

void ReportUnreadableStoredPasswords()
{
    InstallationKeyState &state = KeyState();
    QString path;
    CReason reason;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        const bool setting = state.source == KeySource::Setting;
        path = setting ? CAppPaths::GlobalConfigFile() : PasswordKeyFile();
        if (state.key == state.reportedKey && path == state.reportedPath)
            return;
        // A key file reported already (set aside, or left in place as
        // unusable): that report tells what became of the passwords stored
        // under it.
        const bool toldOfFile = state.told == path && state.source != KeySource::File && !setting;
        state.reportedKey = state.key;
        state.reportedPath = path;
        if (toldOfFile)
            return;
        switch (state.source) {
        case KeySource::Setting:
            reason = CReason(QT_TR_NOOP(
                "Reason.the password key it sets does not decrypt the passwords stored in the files"));
            break;
        case KeySource::File:
            reason =
                CReason(QT_TR_NOOP("Reason.it does not decrypt the passwords stored in the files, which were "
                                   "made under another key"));
            break;
        case KeySource::Made:
            reason =
                CReason(QT_TR_NOOP("Reason.it was missing and a new key was made, which does not decrypt the "
                                   "passwords stored under the former one"));
            break;
        case KeySource::BuiltIn:
            reason =
                CReason(QT_TR_NOOP("Reason.it is missing, and the passwords stored under it cannot be read"));
            break;
        case KeySource::Unusable:
            reason = CReason(
                QT_TR_NOOP("Reason.it gives no key, and the passwords stored under it cannot be read"));
            break;
        }
        // Once told missing, the key made later in its place is not told again.
        if (state.source == KeySource::BuiltIn)
            state.told = path;
    }
    AtomicFile::ReportDamaged(
        path,
        reason.Then(CReason(QT_TR_NOOP("Reason.those passwords are kept as they are: type them "
                                       "again, or put the right key back"))),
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

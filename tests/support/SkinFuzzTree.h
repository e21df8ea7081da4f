#pragma once

#include <QHashFunctions>
#include <QResource>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The run-time tree of one skin fuzz input: bin/ beside Resources/, with the
// input as Resources/OEMStyle.conf and Resources/buttons/PicSetting.Conf.
// The tree is held in memory, as a Qt resource tree of its own root
// (":/skinfuzz<n>"): a folder on disk cost a fresh folder, two files and their
// removal for every input. Each input gets a root no earlier input had, as
// QSettings keeps files it has read by name; once the input is done, the root
// goes and each file is read once more, now missing, so that QSettings drops
// what it kept of it, and an input leaves nothing allocated behind (libFuzzer
// runs a leak check after any input that does).
class SkinFuzzTree {
public:
    SkinFuzzTree(const uint8_t *data, size_t size)
        : m_root(QStringLiteral("/skinfuzz%1").arg(++Count()))
    {
        Build(data, size);
        m_ok = QResource::registerResource(Buffer().data(), m_root);
    }

    ~SkinFuzzTree()
    {
        if (m_ok)
            QResource::unregisterResource(Buffer().data(), m_root);
        for (const QString &file : {StyleFile(), PictureFile()}) {
            const QSettings forget(file, QSettings::IniFormat);
        }
    }

    SkinFuzzTree(const SkinFuzzTree &) = delete;
    SkinFuzzTree &operator=(const SkinFuzzTree &) = delete;

    bool isValid() const { return m_ok; }
    QString BinDir() const { return Path(QStringLiteral("bin")); }
    QString StyleFile() const { return Path(QStringLiteral("Resources/OEMStyle.conf")); }
    QString PictureFile() const { return Path(QStringLiteral("Resources/buttons/PicSetting.Conf")); }

private:
    // A node of the tree: a folder with its children, or a file holding the
    // input.
    struct Node {
        const char16_t *name;
        std::vector<int> children; // node numbers
        bool folder;
    };

    QString Path(const QString &below) const { return QLatin1Char(':') + m_root + QLatin1Char('/') + below; }

    static unsigned &Count()
    {
        static unsigned count = 0;
        return count;
    }

    // One buffer for every input: the tree is made afresh in it each time.
    static std::vector<uchar> &Buffer()
    {
        static std::vector<uchar> buffer;
        return buffer;
    }

    static void Put(std::vector<uchar> &out, size_t at, uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out[at + size_t(i)] = uchar(value >> (8 * (bytes - 1 - i)));
    }

    // The resource format's first version (qresource.cpp, as rcc writes it):
    // a header, then the nodes (14 bytes each: name offset, flags, and a
    // folder's child count and first child or a file's locale and data
    // offset), the names (length, hash, UTF-16) and the data (length, bytes).
    // A folder's children follow one another, ordered by their names' hashes.
    static void Build(const uint8_t *data, size_t size)
    {
        std::vector<Node> nodes = {
            {u"", {1, 2}, true},
            {u"bin", {}, true},
            {u"Resources", {3, 4}, true},
            {u"OEMStyle.conf", {}, false},
            {u"buttons", {5}, true},
            {u"PicSetting.Conf", {}, false},
        };
        const auto hash = [&](int n) { return qt_hash(QStringView(nodes[size_t(n)].name)); };
        // Numbered breadth first, as the format wants a folder's children
        // side by side: the order above, each folder's children sorted.
        std::vector<int> order = {0};
        for (size_t i = 0; i < order.size(); ++i) {
            std::vector<int> children = nodes[size_t(order[i])].children;
            std::sort(children.begin(), children.end(), [&](int a, int b) { return hash(a) < hash(b); });
            order.insert(order.end(), children.begin(), children.end());
        }
        std::vector<int> number(nodes.size());
        for (size_t i = 0; i < order.size(); ++i)
            number[size_t(order[i])] = int(i);

        const size_t header = 20, node = 14;
        std::vector<size_t> nameAt(nodes.size());
        size_t names = 0;
        for (size_t n = 0; n < nodes.size(); ++n) {
            nameAt[n] = names;
            names += 6 + 2 * std::char_traits<char16_t>::length(nodes[n].name);
        }
        const size_t treeAt = header, namesAt = treeAt + node * nodes.size(), dataAt = namesAt + names;
        std::vector<uchar> &out = Buffer();
        out.assign(dataAt + 4 + size, 0);
        const uchar magic[] = {'q', 'r', 'e', 's'};
        std::copy(magic, magic + 4, out.begin());
        Put(out, 4, 1, 4);
        Put(out, 8, uint32_t(treeAt), 4);
        Put(out, 12, uint32_t(dataAt), 4);
        Put(out, 16, uint32_t(namesAt), 4);
        for (size_t n = 0; n < nodes.size(); ++n) {
            const Node &it = nodes[n];
            const size_t at = treeAt + node * size_t(number[n]);
            Put(out, at, uint32_t(nameAt[n]), 4);
            Put(out, at + 4, it.folder ? 2 : 0, 2);
            if (it.folder) {
                Put(out, at + 6, uint32_t(it.children.size()), 4);
                int first = 0;
                for (int child : it.children)
                    first = first ? std::min(first, number[size_t(child)]) : number[size_t(child)];
                Put(out, at + 10, uint32_t(first), 4);
            } else {
                Put(out, at + 6, 0, 2); // any territory
                Put(out, at + 8, 1, 2); // the C locale
                Put(out, at + 10, 0, 4); // both files hold the one input
            }
            const size_t length = std::char_traits<char16_t>::length(it.name);
            const size_t name = namesAt + nameAt[n];
            Put(out, name, uint32_t(length), 2);
            Put(out, name + 2, hash(int(n)), 4);
            for (size_t c = 0; c < length; ++c)
                Put(out, name + 6 + 2 * c, it.name[c], 2);
        }
        Put(out, dataAt, uint32_t(size), 4);
        std::copy(data, data + size, out.begin() + long(dataAt + 4));
    }

    QString m_root;
    bool m_ok = false;
};

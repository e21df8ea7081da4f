/*
 * Finds the text keys that C++ sources hand to lookup calls, and reads, checks and builds the
 * language files that hold their texts. ExtractKeys splits a source into tokens, looks for known
 * calls and follows their arguments down to string literals. It works on tokens alone, without
 * preprocessing or types, so a key put together at run time is passed over. ReadTable and
 * GrammarError apply the line rules of the format, LanguageFile writes by them, and CheckReadBack
 * runs the result through IniParser to confirm that the texts come back.
 */
#include "LangScan.h"

#include "Settings.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <utility>

namespace langkit {

namespace {

// One unit of source text, with the line it starts on. Numbers and character literals leave no
// token, so the arguments of f("a", 3) are a string and a comma.
struct Token
{
    enum Kind { Identifier, String, Punct } kind;
    QByteArray text; // a string's bytes after its escapes are decoded
    int line;
};

bool IsIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdentChar(char c)
{
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Strings stay UTF-8 bytes until a key is recorded, so a code point is added in that form: 0xE9
// becomes the bytes C3 A9.
void AppendUtf8(QByteArray &out, uint code)
{
    const char32_t ch = code;
    out += QString::fromUcs4(&ch, 1).toUtf8();
}

// Decodes one escape sequence starting after the backslash at i; moves i
// past it.
void DecodeEscape(const QByteArray &src, qsizetype &i, QByteArray &out)
{
    if (i >= src.size())
        return;
    const char c = src[i++];
    switch (c) {
    case 'n': out += '\n'; return;
    case 't': out += '\t'; return;
    case 'r': out += '\r'; return;
    case 'a': out += '\a'; return;
    case 'b': out += '\b'; return;
    case 'f': out += '\f'; return;
    case 'v': out += '\v'; return;
    case 'x': {
        uint value = 0;
        // A hex escape takes as many digits as follow, as in C++, and keeps the low byte: \x41
        // gives 4 * 16 + 1 = 65, an 'A'.
        while (i < src.size() && IsHex(src[i]))
            value = value * 16 + static_cast<uint>(QByteArray(1, src[i++]).toUInt(nullptr, 16));
        out += static_cast<char>(value & 0xFF);
        return;
    }
    case 'u':
    case 'U': {
        const int digits = c == 'u' ? 4 : 8;
        const QByteArray hex = src.mid(i, digits);
        i += hex.size();
        AppendUtf8(out, hex.toUInt(nullptr, 16));
        return;
    }
    default:
        if (c >= '0' && c <= '7') {
            uint value = static_cast<uint>(c - '0');
            // At most three octal digits count, the one in c and two more: \1012 is 65, an 'A',
            // followed by a plain '2'.
            for (int n = 0; n < 2 && i < src.size() && src[i] >= '0' && src[i] <= '7'; ++n)
                value = value * 8 + static_cast<uint>(src[i++] - '0');
            out += static_cast<char>(value & 0xFF);
            return;
        }
        out += c; // \\ \" \' \? and anything unknown
    }
}

// Splits a C++ text into identifiers, string literals and single punctuation
// characters, leaving out comments, character literals and numbers.
std::vector<Token> Tokenize(const QByteArray &src)
{
    std::vector<Token> tokens;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = src.size();
    // Block comments and raw strings are passed in one jump, so their line breaks are counted
    // here; without this the lines reported for later keys would be too low.
    auto countLines = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (src[k] == '\n')
                ++line;
    };
    while (i < n) {
        const char c = src[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            const qsizetype end = src.indexOf("*/", i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            countLines(i, stop);
            i = stop;
        } else if (IsIdentStart(c)) {
            const qsizetype start = i;
            while (i < n && IsIdentChar(src[i]))
                ++i;
            const QByteArray word = src.mid(start, i - start);
            // An encoding prefix is dropped and the next round reads the quote after it as a plain
            // string, so u8"a" "b" still joins as adjacent literals. The same letters without a
            // quote stay an identifier.
            const bool prefix = word == "u8" || word == "u" || word == "U" || word == "L";
            const bool rawPrefix = word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            if (i < n && src[i] == '"' && rawPrefix) {
                // R"delim( ... )delim"
                const qsizetype open = src.indexOf('(', i + 1);
                if (open < 0) {
                    i = n;
                    break;
                }
                // The delimiter decides where a raw string ends: R"x(a"b)x" closes at )x" and
                // holds a"b.
                const QByteArray close = ')' + src.mid(i + 1, open - i - 1) + '"';
                const qsizetype end = src.indexOf(close, open + 1);
                const qsizetype stop = end < 0 ? n : end + close.size();
                // Escapes in a raw string stay as written, so DecodeEscape is not used. The token
                // is stored before countLines runs, to keep the line the literal starts on.
                tokens.push_back({Token::String, src.mid(open + 1, (end < 0 ? n : end) - open - 1), line});
                countLines(i, stop);
                i = stop;
            } else if (!(i < n && src[i] == '"' && prefix)) {
                tokens.push_back({Token::Identifier, word, line});
            }
        } else if (c == '"') {
            QByteArray value;
            const int startLine = line;
            ++i;
            while (i < n && src[i] != '"' && src[i] != '\n') {
                if (src[i] == '\\') {
                    ++i;
                    // The escaped character is consumed here, so an escaped quote does not end the
                    // string.
                    DecodeEscape(src, i, value);
                } else {
                    value += src[i++];
                }
            }
            ++i;
            tokens.push_back({Token::String, value, startLine});
        } else if (c == '\'') {
            ++i;
            // A backslash takes the next character with it, so the quote in '\'' does not end the
            // literal. These literals are read only to be skipped: the one in '"' must not open a
            // string.
            while (i < n && src[i] != '\'' && src[i] != '\n')
                i += src[i] == '\\' ? 2 : 1;
            ++i;
        } else if (c >= '0' && c <= '9') {
            // Numbers, with digit separators and exponent signs.
            while (i < n && (IsIdentChar(src[i]) || src[i] == '.' || src[i] == '\'' ||
                             ((src[i] == '+' || src[i] == '-') && (src[i - 1] == 'e' || src[i - 1] == 'E' ||
                                                                   src[i - 1] == 'p' || src[i - 1] == 'P'))))
                ++i;
        } else {
            // Each punctuation character is a token of its own, so :: arrives as two colons, which
            // IsScope relies on.
            tokens.push_back({Token::Punct, QByteArray(1, c), line});
            ++i;
        }
    }
    return tokens;
}

// An index past the end gives false, so callers can look ahead without testing the size.
bool IsPunct(const std::vector<Token> &t, size_t i, char c)
{
    return i < t.size() && t[i].kind == Token::Punct && t[i].text.size() == 1 && t[i].text[0] == c;
}

// Joins the adjacent string literals starting at i; false when there is none.
bool ReadStrings(const std::vector<Token> &t, size_t &i, QByteArray &value)
{
    if (i >= t.size() || t[i].kind != Token::String)
        return false;
    // From here i moves past the last literal: "ab" "cd" gives abcd. When there is no literal, i
    // and value are left unchanged.
    value.clear();
    while (i < t.size() && t[i].kind == Token::String)
        value += t[i++].text;
    return true;
}

// Calls that hand a literal through unchanged.
bool IsWrapper(const QByteArray &name)
{
    // Names are compared without their qualifier, so QString::fromUtf8 matches by fromUtf8. A
    // literal inside a call not listed here is not taken as a key.
    static const QSet<QByteArray> names = {"QStringLiteral", "QString",  "QLatin1String", "QLatin1StringView",
                                           "QStringView",    "fromUtf8", "fromLatin1",    "tr"};
    return names.contains(name);
}

// Where the bracket opened at i closes; t.size() when it does not.
size_t Closing(const std::vector<Token> &t, size_t i)
{
    // The three kinds of bracket share one depth, and i must start on an opening one. In (a[1],
    // {b}) the depth goes 1, 2, 1, 2, 1, 0, and the last parenthesis is returned.
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (t[i].kind != Token::Punct)
            continue;
        const char c = t[i].text[0];
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if ((c == ')' || c == ']' || c == '}') && --depth == 0)
            return i;
    }
    return t.size();
}

struct Span
{
    size_t begin;
    size_t end; // one past the last token
};

// The top-level arguments of the call or braced list opened at i.
std::vector<Span> Arguments(const std::vector<Token> &t, size_t open)
{
    std::vector<Span> spans;
    const size_t close = Closing(t, open);
    if (close >= t.size())
        return spans;
    size_t begin = open + 1;
    for (size_t i = begin; i < close; ++i) {
        // Nested brackets are jumped over so that their commas do not split: (a, g(b, c)) gives
        // two spans.
        if (IsPunct(t, i, '(') || IsPunct(t, i, '[') || IsPunct(t, i, '{'))
            i = Closing(t, i);
        else if (IsPunct(t, i, ','))
            spans.push_back({std::exchange(begin, i + 1), i});
    }
    // Empty brackets and a trailing comma add no span.
    if (begin < close)
        spans.push_back({begin, close});
    return spans;
}

// A ':' that is half of "::".
bool IsScope(const std::vector<Token> &t, size_t i, const Span &span)
{
    // In c ? A::x : b the two colons of :: touch and are passed over, while the single one
    // separates the branches. The span bounds keep neighbouring arguments out of the test.
    return (i + 1 < span.end && IsPunct(t, i + 1, ':')) || (i > span.begin && IsPunct(t, i - 1, ':'));
}

// The literal keys an argument names: one string literal, bare or inside
// wrapper calls and parentheses, or each branch of a conditional that is
// one. Found on line, or on the literal's own line when line is 0.
void LiteralKeys(const std::vector<Token> &t, Span span, int line, std::vector<FoundKey> &found)
{
    // cond ? a : b, with nested conditionals in either branch.
    for (size_t i = span.begin; i < span.end; ++i) {
        // A ? inside brackets belongs to an inner expression. The recursion below reaches it if
        // the brackets turn out to wrap the whole argument.
        if (IsPunct(t, i, '(') || IsPunct(t, i, '[') || IsPunct(t, i, '{')) {
            i = Closing(t, i);
        } else if (IsPunct(t, i, '?')) {
            // Counts inner ? still waiting for their colon. In a ? b ? "x" : "y" : "z" the first
            // colon lowers it from 1 to 0, and the second, met at 0, splits the outer conditional.
            int nested = 0;
            for (size_t j = i + 1; j < span.end; ++j) {
                if (IsPunct(t, j, '(') || IsPunct(t, j, '[') || IsPunct(t, j, '{')) {
                    j = Closing(t, j);
                } else if (IsPunct(t, j, '?')) {
                    ++nested;
                } else if (IsPunct(t, j, ':') && !IsScope(t, j, span) && nested-- == 0) {
                    // Each branch is judged alone: one that is no literal adds nothing, and the
                    // other still counts.
                    LiteralKeys(t, {i + 1, j}, line, found);
                    LiteralKeys(t, {j + 1, span.end}, line, found);
                    return;
                }
            }
            return;
        }
    }
    // A qualified wrapper name, A::B::name( ... ), or a parenthesis around the
    // whole argument.
    size_t j = span.begin;
    while (j + 2 < span.end && t[j].kind == Token::Identifier && IsPunct(t, j + 1, ':') &&
           IsPunct(t, j + 2, ':'))
        j += 3;
    // After a qualifier only a wrapper name will do, so A::Other("x") yields nothing.
    if (j < span.end && t[j].kind == Token::Identifier && IsWrapper(t[j].text))
        ++j;
    else if (j != span.begin)
        return;
    if (IsPunct(t, j, '(')) {
        // The bracket has to close at the very end of the argument. In QString("a") + b it closes
        // earlier, and "a" is then only part of a key, so nothing is recorded.
        if (Closing(t, j) + 1 == span.end)
            LiteralKeys(t, {j + 1, span.end - 1}, line, found);
        return;
    }
    size_t i = span.begin;
    QByteArray value;
    if (ReadStrings(t, i, value) && i == span.end)
        found.push_back({QString::fromUtf8(value), line > 0 ? line : t[span.begin].line});
}

// The calls that look a key up or show the text of one, and which of their
// arguments is the key: the lookups of the program (Tr, over
// CInitLanguage::ConvertString), of libConfigure (ConfTr and its message
// boxes, over its CMultiLanguage::ConvertString) and of libViewPane (PaneTr).
const QMap<QByteArray, std::vector<size_t>> &KeyArguments()
{
    // The numbers are argument positions from 0: ConfMessage has its key in the third argument,
    // and ConfNotice has keys in the first two. A new lookup function must be entered here before
    // its keys are found.
    static const QMap<QByteArray, std::vector<size_t>> calls = {
        {"ConvertString", {0}}, {"Tr", {0}},          {"ConfTr", {0}}, {"ConfNotice", {0, 1}},
        {"ConfAsk", {0}},       {"ConfMessage", {2}}, {"PaneTr", {0}},
    };
    return calls;
}

// The literal elements of the array defined as name[...] = {...} in the
// same text (a table of keys handed to a lookup by its name).
void TableKeys(const std::vector<Token> &t, const QByteArray &name, std::vector<FoundKey> &found)
{
    // The definition is known by its shape: the name, a bracket pair, = and {. A use such as
    // name[0] fails the test and the search goes on. After an unclosed bracket close is t.size(),
    // and IsPunct gives false.
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kind != Token::Identifier || t[i].text != name || !IsPunct(t, i + 1, '['))
            continue;
        const size_t close = Closing(t, i + 1);
        if (!IsPunct(t, close + 1, '=') || !IsPunct(t, close + 2, '{'))
            continue;
        for (const Span &element : Arguments(t, close + 2))
            LiteralKeys(t, element, 0, found);
        return;
    }
}

} // namespace

// Looks at every identifier followed by an opening parenthesis and moves on one token at a time,
// so a lookup inside another call's arguments is found too. The declaration of a lookup matches as
// well but adds nothing, as its parameters are not literals. A key used twice is returned twice.
std::vector<FoundKey> ExtractKeys(const QByteArray &source)
{
    const std::vector<Token> t = Tokenize(source);
    std::vector<FoundKey> found;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::Identifier || !IsPunct(t, i + 1, '('))
            continue;
        const auto call = KeyArguments().constFind(t[i].text);
        if (call != KeyArguments().cend()) {
            const std::vector<Span> arguments = Arguments(t, i + 1);
            for (size_t index : *call)
                if (index < arguments.size())
                    LiteralKeys(t, arguments[index], t[i].line, found);
        } else if (t[i].text == "ConfTrList") {
            // A table of keys by its name.
            const std::vector<Span> arguments = Arguments(t, i + 1);
            // The argument has to be a single identifier, and its table is looked for in this
            // source only.
            if (!arguments.empty() && arguments[0].end == arguments[0].begin + 1 &&
                t[arguments[0].begin].kind == Token::Identifier)
                TableKeys(t, t[arguments[0].begin].text, found);
        } else if (t[i].text == "QT_TR_NOOP") {
            size_t j = i + 2;
            QByteArray value;
            if (ReadStrings(t, j, value) && IsPunct(t, j, ')'))
                found.push_back({QString::fromUtf8(value), t[i].line});
        } else if (t[i].text == "QT_TRANSLATE_NOOP") {
            size_t j = i + 2;
            QByteArray context;
            QByteArray value;
            // The context is read just to get past it; the key is the second literal, after the
            // comma.
            if (ReadStrings(t, j, context) && IsPunct(t, j, ',') && ReadStrings(t, ++j, value) &&
                IsPunct(t, j, ')'))
                found.push_back({QString::fromUtf8(value), t[i].line});
        }
    }
    return found;
}

QStringList SourceFiles(const QStringList &folders)
{
    QStringList files;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QStringList{QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // Directory order can differ between file systems; sorting keeps the results stable.
    files.sort();
    return files;
}

QString DerivedText(const QString &key)
{
    // Cuts one leading group name: "menu.open file" becomes "Open file", and "a.b.c" becomes
    // "B.c", since a group holds no dot. In "No disk. Retry" a space comes before the dot, so
    // there is no group and the key is kept whole.
    static const QRegularExpression group(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]*\\.(.+)$"));
    const QRegularExpressionMatch match = group.match(key);
    QString text = match.hasMatch() ? match.captured(1) : key;
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString GrammarError(const QString &key, const QString &text)
{
    auto lineBreak = [](const QString &s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    };
    auto header = [](const QString &s) { return s.contains(QLatin1Char('[')) && s.contains(QLatin1Char(']')); };
    if (key.isEmpty())
        return QStringLiteral("the key is empty");
    // ReadTable cuts a line at its first =, so a key holding one would come back shortened.
    if (key.contains(QLatin1Char('=')))
        return QStringLiteral("the key holds \"=\"");
    if (lineBreak(key))
        return QStringLiteral("the key holds a line break");
    if (text.isEmpty())
        return QStringLiteral("the text is empty, so the key itself would show");
    if (text.contains(QLatin1Char('=')))
        return QStringLiteral("the text holds \"=\", which ends it");
    if (lineBreak(text))
        return QStringLiteral("the text holds a line break");
    // Key and text are tested together, because the key "[x" and the text "y]" pass alone but make
    // the line "[x=y]".
    if (header(key + QLatin1Char('=') + text))
        return QStringLiteral("the line holds both \"[\" and \"]\", so it reads as a section header");
    return QString();
}

// A bad line is reported and the reading goes on, so the result can hold texts and errors at once;
// callers have to look at errors too.
Table ReadTable(const QString &path)
{
    Table table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        table.errors << QStringLiteral("%1: cannot be read").arg(path);
        return table;
    }
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark would otherwise end up in the name of a section on the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString section;
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        auto error = [&](const QString &why) {
            table.errors << QStringLiteral("%1:%2: %3: %4").arg(path).arg(n + 1).arg(why, line);
        };
        if (line.isEmpty())
            continue;
        // Headers are tested before the =, and brackets anywhere in the line count, which is why
        // GrammarError refuses a text line with both.
        if (line.contains(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
            section = line;
            section.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            if (section != QLatin1String("Info") && section != QLatin1String("String"))
                error(QStringLiteral("reads as the header of a section \"%1\"").arg(section));
            continue;
        }
        // The first = divides the line: "a=b=c" gives the key "a" and the value "b=c", which
        // GrammarError then refuses.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            if (!line.startsWith(QLatin1Char(';')))
                error(QStringLiteral("no \"=\", the reader skips the line"));
            continue;
        }
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (section == QLatin1String("Info")) {
            if (key == QLatin1String("Language"))
                table.language = value;
            else if (key == QLatin1String("Author"))
                table.author = value;
            continue;
        }
        if (section != QLatin1String("String")) {
            error(QStringLiteral("a text outside [String]"));
            continue;
        }
        const QString why = GrammarError(key, value);
        if (!why.isEmpty()) {
            error(why);
        } else if (key.endsWith(QLatin1Char(' ')) || value.startsWith(QLatin1Char(' '))) {
            error(QStringLiteral("a blank around \"=\" becomes part of the key or the text"));
        } else if (table.texts.contains(key)) {
            // The first text given for the key stays in the table.
            error(QStringLiteral("the key is given twice"));
        } else {
            table.texts.insert(key, value);
        }
    }
    // A file written without a language name would fail CheckReadBack.
    if (table.language.isEmpty())
        table.errors << QStringLiteral("%1: no [Info] Language").arg(path);
    return table;
}

QStringList ReadKeyList(const QString &path, QStringList *errors)
{
    QStringList keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *errors << QStringLiteral("%1: cannot be read").arg(path);
        return keys;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blanks are not trimmed, so one at the end of a line becomes part of the key, and a line
        // holding only blanks is a key too.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        keys << line;
    }
    return keys;
}

QByteArray LanguageFile(const QString &language, const QString &author, const QMap<QString, QString> &texts)
{
    QByteArray out;
    out += "; Generated at build time by tools/langkit from the sources and resources/Language: edit those.\n";
    out += "[Info]\nLanguage=" + language.toUtf8() + "\nAuthor=" + author.toUtf8() + "\n\n[String]\n";
    // QMap is walked in key order, so equal texts give equal bytes and WriteIfChanged can leave
    // the file alone. Nothing is escaped: keys and texts must have passed GrammarError.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        out += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    return out;
}

QStringList CheckReadBack(const QByteArray &file, const QString &language, const QMap<QString, QString> &texts)
{
    QStringList problems;
    QMap<QString, QString> table;
    IniParser::ParseIni(file, table);
    if (table.value(QStringLiteral("Info/Language")) != language)
        problems << QStringLiteral("[Info] Language does not read back as \"%1\"").arg(language);
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z][A-Za-z0-9 _-]*[A-Za-z0-9]$"));
    if (!plainName.match(language).hasMatch())
        problems << QStringLiteral("the language name \"%1\" is not a plain name").arg(language);
    // The count reveals extra entries, which the loop below would miss because it goes by the
    // expected keys.
    int strings = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        strings += it.key().startsWith(QLatin1String("String/")) ? 1 : 0;
    if (strings != texts.size())
        problems << QStringLiteral("%1 texts read back instead of %2").arg(strings).arg(texts.size());
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        // A missing key gives an empty value, which differs from the expected text because
        // GrammarError lets no empty text through.
        if (table.value(QStringLiteral("String/") + it.key()) != it.value())
            problems << QStringLiteral("the text of \"%1\" does not read back").arg(it.key());
    }
    return problems;
}

} // namespace langkit

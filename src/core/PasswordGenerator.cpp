/*
 * Turns a recipe of character classes into an alphabet and draws whole passwords from it until one
 * contains each class that has characters. The recipe is also read from and written to the
 * settings, with its symbols cleaned both ways. Random numbers come from the source passed in or,
 * without one, from the system generator.
 */
#include "PasswordGenerator.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "SectionStore.h"

namespace {

// Shares the PwKind number with the class flags, so it must not overlap them.
constexpr int NoLookAlikesBit = 16;

// Printable ASCII except space, letters and digits. Bytes from 0x80 up fail the range test whether
// char is signed or not.
bool isMark(char c) { return c > ' ' && c < 0x7f && !std::isalnum(static_cast<unsigned char>(c)); }

QByteArray range(char first, char last)
{
    QByteArray out;
    for (char c = first; c <= last; ++c)
        out += c;
    return out;
}

QByteArray withoutLookAlikes(QByteArray chars)
{
    chars.removeIf([](char c) { return std::strchr(PasswordRecipe::LookAlikes, c) != nullptr; });
    return chars;
}

}  // namespace

QByteArray PasswordRecipe::cleanSymbols(const QByteArray &text)
{
    QByteArray out;
    for (char c : text)
        if (isMark(c) && !out.contains(c))
            out += c;
    return out;
}

QByteArray PasswordRecipe::classChars(Class c) const
{
    if (!(classes & c))
        return {};
    QByteArray chars;
    switch (c) {
    case Upper:
        chars = range('A', 'Z');
        break;
    case Lower:
        chars = range('a', 'z');
        break;
    case Digits:
        chars = range('0', '9');
        break;
    case Symbols:
        chars = cleanSymbols(symbols);
        break;
    }
    return noLookAlikes ? withoutLookAlikes(chars) : chars;
}

QByteArray PasswordRecipe::alphabet() const
{
    QByteArray out;
    for (Class c : {Upper, Lower, Digits, Symbols})
        out += classChars(c);
    return out;
}

void PasswordRecipe::read(const SectionStore &ini)
{
    const int kind = ini.readInteger("Config", "PwKind", DefaultClasses);
    // A value naming no class (0, or not a number) falls back to the default.
    classes = (kind & AllClasses) ? (kind & AllClasses) : DefaultClasses;
    noLookAlikes = kind & NoLookAlikesBit;
    symbols = cleanSymbols(ini.readString("Config", "PwSymbols", defaultSymbols()));
    if (symbols.isEmpty())
        symbols = defaultSymbols();
}

// Settings equal to the default are passed on as empty values; read() in turn replaces empty
// symbols with the default.
void PasswordRecipe::write(SectionStore &ini) const
{
    const int kind = classes | (noLookAlikes ? NoLookAlikesBit : 0);
    ini.writeOrDelete("Config", "PwKind", kind == DefaultClasses ? QByteArray() : QByteArray::number(kind));
    const QByteArray clean = cleanSymbols(symbols);
    ini.writeOrDelete("Config", "PwSymbols", clean == defaultSymbols() ? QByteArray() : clean);
}

PasswordGenerator::PasswordGenerator(Source source) : m_source(std::move(source))
{
    if (!m_source)
        m_source = [] { return QRandomGenerator::system()->generate(); };
}

// n must not be 0, which generate() ensures by returning early on an empty alphabet. For n = 62
// the remainder is 4, so draws from 4294967292 up are rejected and each result is equally likely.
uint32_t PasswordGenerator::uniform(uint32_t n)
{
    // 2^32 mod n draws at the top would make the low numbers likelier.
    const uint32_t rejectFrom = uint32_t(0x100000000ull - (0x100000000ull % n));
    for (;;) {
        const uint32_t r = m_source();
        // When n divides 2^32, the limit wraps to 0 in 32 bits, which here means that no draw is
        // rejected.
        if (rejectFrom == 0 || r < rejectFrom)
            return r % n;
    }
}

QByteArray PasswordGenerator::generate(const PasswordRecipe &recipe, int length)
{
    const QByteArray chars = recipe.alphabet();
    if (chars.isEmpty() || length < 1)
        return {};
    std::vector<QByteArray> required;
    for (auto c : {PasswordRecipe::Upper, PasswordRecipe::Lower, PasswordRecipe::Digits, PasswordRecipe::Symbols}) {
        const QByteArray part = recipe.classChars(c);
        if (!part.isEmpty())
            required.push_back(part);
    }
    // Three characters can't cover four classes, and the loop below would never end, so a length
    // that short drops the demand altogether.
    if (int(required.size()) > length)
        required.clear();
    QByteArray out(length, Qt::Uninitialized);
    // A miss redraws the whole password. Patching in the missing class instead would make some
    // passwords likelier than others.
    for (;;) {
        for (char &c : out)
            c = chars[int(uniform(uint32_t(chars.size())))];
        bool all = true;
        for (const QByteArray &part : required)
            all = all && std::any_of(out.cbegin(), out.cend(), [&](char c) { return part.contains(c); });
        if (all)
            return out;
    }
}

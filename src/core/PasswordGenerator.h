#pragma once
// Random passwords from the character classes the user picks, drawn from the
// system's cryptographic source without bias. What the generator is set to
// lives in "Config" under keys of its own, written only when they differ from
// the letters-and-digits default, so a file that never changed them reads
// and stays as before.
#include <QByteArray>
#include <cstdint>
#include <functional>

#include "SectionStore.h"

struct PasswordRecipe {
    enum Class : int {
        Upper = 1,   // 大文字 A-Z
        Lower = 2,   // 小文字 a-z
        Digits = 4,  // 数字 0-9
        Symbols = 8  // 記号: the editable set below
    };
    static constexpr int AllClasses = Upper | Lower | Digits | Symbols;
    static constexpr int DefaultClasses = Upper | Lower | Digits;
    // Look-alikes left out when asked: 0 O o, 1 l I and |.
    static constexpr const char *LookAlikes = "0Oo1lI|";
    // The usual marks that sites accept; quotes, the back-quote, backslash
    // (a yen sign in Japanese fonts) and the comma are left out by default.
    static QByteArray defaultSymbols() { return QByteArrayLiteral("!#$%&()*+-./:;<=>?@[]^_{|}~"); }
    // What the password field holds; each generated character is one byte.
    static constexpr int MaxLength = int(SectionStore::MaxScrambledBytes);

    int classes = DefaultClasses;
    QByteArray symbols = defaultSymbols();
    bool noLookAlikes = false;

    // The symbol set as the generator takes it: printable ASCII marks only
    // (no letter, digit, blank or byte of a double-byte character), each once.
    static QByteArray cleanSymbols(const QByteArray &text);
    // Every character the recipe may draw, each once, in a fixed order.
    QByteArray alphabet() const;
    // The characters of one class under the recipe (empty when it is off).
    QByteArray classChars(Class c) const;

    // "PwKind" (the class bits, 16 for no look-alikes) and "PwSymbols".
    void read(const SectionStore &ini);
    void write(SectionStore &ini) const;

    friend bool operator==(const PasswordRecipe &, const PasswordRecipe &) = default;
};

class PasswordGenerator {
public:
    // A source of uniform 32-bit numbers; the system's cryptographic one by default.
    using Source = std::function<uint32_t()>;
    explicit PasswordGenerator(Source source = {});

    // length characters from the recipe's alphabet, every one equally likely,
    // with at least one of each chosen class when length allows it (the
    // draws that miss a class are thrown away whole, so no string is
    // favoured). Empty when the recipe offers no character or length < 1.
    QByteArray generate(const PasswordRecipe &recipe, int length);

    // A number in [0, n), n > 0, each equally likely: draws past the largest
    // multiple of n are thrown away.
    uint32_t uniform(uint32_t n);

private:
    Source m_source;
};

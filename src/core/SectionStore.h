#pragma once
// The section store of the configuration and account files: sections of raw
// key lines in file order, first match wins, names compare without ASCII case,
// written whole and only when the text changed. Also the scrambled values.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class SectionStore {
public:
    // nullptr and an error text when an existing file cannot be read.
    static std::unique_ptr<SectionStore> create(const QString &fileName, QString *error = nullptr);
    // Writes the whole text in place of the file's own safe write; false when
    // it could not (the writer reports it).
    using TextWriter = std::function<bool(const QByteArray &text)>;
    // A store on bytes read elsewhere (the sealed file's text), written
    // through writer; fileName names it in boxes and is never written here.
    static std::unique_ptr<SectionStore> fromBytes(const QString &fileName, const QByteArray &bytes, TextWriter writer);
    ~SectionStore();  // updateFile

    SectionStore(const SectionStore &) = delete;
    SectionStore &operator=(const SectionStore &) = delete;

    // false when the file does not hold the store's text because a write
    // failed. A failed text is not written (and reported) again until it
    // changes, unless retryFailed: a close tries once more.
    bool updateFile(bool retryFailed = false);
    // The last write failed and its text is not in the file.
    bool writeFailed() const { return m_writeFailed; }

    QByteArray readString(const QByteArray &section, const QByteArray &key, const QByteArray &def) const;
    void writeString(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    int32_t readInteger(const QByteArray &section, const QByteArray &key, int32_t def) const;
    void writeInteger(const QByteArray &section, const QByteArray &key, int32_t value);
    bool readBool(const QByteArray &section, const QByteArray &key) const;
    void writeBool(const QByteArray &section, const QByteArray &key, bool value);
    void writeOrDelete(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    void eraseSection(const QByteArray &section);
    void deleteKey(const QByteArray &section, const QByteArray &key);

    // Always the stored length; bytes a damaged text does not supply read as '?'.
    QByteArray readScrambled(const QByteArray &section, const QByteArray &key);
    // Carries at most 28 bytes: of a longer value only the first 28 are stored.
    void writeScrambled(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    uint32_t nextRandom();
    // The text writeScrambled stores for value when the generator stands at
    // seed, which it moves on as the write does.
    static QByteArray scrambledText(const QByteArray &value, uint32_t &seed);

    uint32_t randomSeed = 0;

    // false: the destructor writes nothing (a window closed from the login
    // view leaves both files as they were).
    bool writeOnDestroy = true;

    // Before the first write that would drop bytes of the file as read (lines
    // outside sections, comments, a byte-order mark, NUL bytes, or text the
    // caller found undecodable), the file is kept once as "<name>.orig" (0600;
    // an existing copy of other bytes is never overwritten: ".orig.2" and on).
    // The store finds the first kinds itself; the caller adds the last.
    void keepOriginalBeforeWrite() { m_keepOriginal = true; }
    // Told once a copy is made: the file and its copy.
    using OriginalKeptHandler = std::function<void(const QString &fileName, const QString &copyName)>;
    // Returns the handler it replaces.
    static OriginalKeptHandler setOriginalKeptHandler(OriginalKeptHandler handler);

    const QString &fileName() const { return m_fileName; }
    // The text a write would put into the file now.
    QByteArray buildText() const;
    const QByteArray &savedText() const { return m_savedText; }
    // The text the file held when this store last read or wrote it: a failed
    // write's text is in savedText, never here.
    const QByteArray &diskText() const { return m_diskText; }

    // The longest value readString gives back, and the longest text a
    // scrambled value carries.
    static constexpr qsizetype MaxValueBytes = 65535;
    static constexpr qsizetype MaxScrambledBytes = 28;

    // Generator constants (full period modulo 2^32).
    static constexpr uint32_t Multiplier = 1664525u;
    static constexpr uint32_t Addend = 1013904223u;

    // StrToIntDef with default 0 (decimal with sign, or "$" hex).
    static int32_t parseIntOrZero(const QByteArray &text);

private:
    explicit SectionStore(const QString &fileName);
    struct Section {
        QByteArray name;
        QList<QByteArray> lines;
    };
    bool loadFile(QString *error);
    void parseBytes(const QByteArray &bytes);
    bool keepOriginal();
    int indexOfSection(const QByteArray &name) const;
    static int indexOfName(const QList<QByteArray> &lines, const QByteArray &key);
    Section &addSection(const QByteArray &name);
    static uint64_t nameKey(const QByteArray &name);
    // Puts the whole line "key=..." in place of the key's line, or after the section's lines.
    void setLine(const QByteArray &section, const QByteArray &key, QByteArray &&line);

    QString m_fileName;
    QByteArray m_savedText;
    QByteArray m_diskText;
    QList<Section> m_sections;
    // No section name twice (the file had none): then any match is the first.
    bool m_namesUnique = true;
    mutable qsizetype m_lastSection = -1;
    QList<uint64_t> m_nameKeys;  // nameKey of each section, in their order
    bool m_keepOriginal = false;
    bool m_writeFailed = false;
    TextWriter m_writer;
};

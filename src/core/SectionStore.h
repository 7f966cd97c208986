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

class LineFile;

class SectionStore {
public:
    // nullptr and an error text when an existing file cannot be read.
    static std::unique_ptr<SectionStore> Create(const QString &fileName, QString *error = nullptr);
    ~SectionStore();  // UpdateFile

    SectionStore(const SectionStore &) = delete;
    SectionStore &operator=(const SectionStore &) = delete;

    void UpdateFile();

    QByteArray ReadString(const QByteArray &section, const QByteArray &key, const QByteArray &def) const;
    void WriteString(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    int32_t ReadInteger(const QByteArray &section, const QByteArray &key, int32_t def) const;
    void WriteInteger(const QByteArray &section, const QByteArray &key, int32_t value);
    bool ReadBool(const QByteArray &section, const QByteArray &key) const;
    void WriteBool(const QByteArray &section, const QByteArray &key, bool value);
    void WriteOrDelete(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    void EraseSection(const QByteArray &section);
    void DeleteKey(const QByteArray &section, const QByteArray &key);

    // Always the stored length; bytes a damaged text does not supply read as '?'.
    QByteArray ReadScrambled(const QByteArray &section, const QByteArray &key);
    // Carries at most 28 bytes: of a longer value only the first 28 are stored.
    void WriteScrambled(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    uint32_t NextRandom();

    uint32_t FSeed = 0;

    // false: the destructor writes nothing (a window closed from the login
    // view leaves both files as they were).
    bool WriteOnDestroy = true;

    // Before the first write that would drop bytes of the file as read (lines
    // outside sections, comments, a byte-order mark, NUL bytes, or text the
    // caller found undecodable), the file is kept once as "<name>.orig" (0600;
    // an existing copy of other bytes is never overwritten: ".orig.2" and on).
    // The store finds the first kinds itself; the caller adds the last.
    void KeepOriginalBeforeWrite() { FKeepOriginal = true; }
    // Told once a copy is made: the file and its copy.
    using OriginalKeptHandler = std::function<void(const QString &fileName, const QString &copyName)>;
    // Returns the handler it replaces.
    static OriginalKeptHandler SetOriginalKeptHandler(OriginalKeptHandler handler);
    static QString OriginalKeptText(const QString &fileName, const QString &copyName);

    const QString &FileName() const { return FFileName; }
    // The text BuildLines would write now.
    QByteArray BuildText() const;
    const QByteArray &SavedText() const { return FSavedText; }

    // The longest value ReadString gives back, and the longest text a
    // scrambled value carries.
    static constexpr qsizetype MaxValueBytes = 65535;
    static constexpr qsizetype MaxScrambledBytes = 28;

    // Generator constants (full period modulo 2^32).
    static constexpr uint32_t Multiplier = 1664525u;
    static constexpr uint32_t Addend = 1013904223u;

    // StrToIntDef with default 0 (decimal with sign, or "$" hex).
    static int32_t StrToIntOrZero(const QByteArray &text);

private:
    explicit SectionStore(const QString &fileName);
    struct Section {
        QByteArray Name;
        QList<QByteArray> Lines;
    };
    bool LoadFile(QString *error);
    void ParseBytes(const QByteArray &bytes);
    bool KeepOriginal();
    int IndexOfSection(const QByteArray &name) const;
    static int IndexOfName(const QList<QByteArray> &lines, const QByteArray &key);
    Section &AddSection(const QByteArray &name);
    void BuildLines(LineFile &target) const;

    QString FFileName;
    QByteArray FSavedText;
    QList<Section> FSections;
    // No section name twice (the file had none): then any match is the first.
    bool FNamesUnique = true;
    mutable qsizetype FLastSection = -1;
    bool FKeepOriginal = false;
};

#include "KdbxReader.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cstring>

using namespace KdbxCrypto;

namespace {

using Status = KdbxReader::Status;

void zero(void *bytes, size_t size)
{
    volatile unsigned char *out = static_cast<volatile unsigned char *>(bytes);
    for (size_t i = 0; i < size; ++i)
        out[i] = 0;
}

// A key on the stack, wiped when it goes.
template <size_t N>
struct Key {
    std::array<unsigned char, N> bytes{};
    ~Key() { zero(bytes.data(), N); }
    QByteArrayView view() const { return QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(N)); }
};

uint16_t u16(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t u32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint64_t u64(const char *p)
{
    return uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32;
}

std::array<char, 8> le64(uint64_t value)
{
    std::array<char, 8> out;
    for (int i = 0; i < 8; ++i)
        out[size_t(i)] = char(value >> (8 * i));
    return out;
}

QByteArrayView view(const std::array<char, 8> &a)
{
    return QByteArrayView(a.data(), 8);
}

void wipeString(QString &text)
{
    if (!text.isEmpty())
        std::fill(text.begin(), text.end(), QChar());
    text.clear();
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray uuid(const char *text)
{
    QByteArray hex(text);
    hex.replace('-', "");
    return QByteArray::fromHex(hex);
}

constexpr uint32_t Signature1 = 0x9AA2D903;
constexpr uint32_t Signature2 = 0xB54BFB67;
constexpr uint32_t SignatureKeePass1 = 0xB54BFB65;
constexpr uint32_t SignatureKdbxPreRelease = 0xB54BFB66;

// KDBX 4's key derivation parameters.
Status parseKdfParameters(QByteArrayView data, Kdbx::Header &h)
{
    if (data.size() < 2)
        return Status::Damaged;
    if (u16(data.data()) >> 8 != 1)
        return Status::Unsupported;
    QByteArray kdfUuid;
    bool haveRounds = false, haveIterations = false, haveMemory = false, haveParallelism = false, haveVersion = false;
    qsizetype pos = 2;
    for (;;) {
        if (pos >= data.size())
            return Status::Damaged;
        const unsigned char type = uchar(data[pos++]);
        if (type == 0)
            break;
        if (data.size() - pos < 4)
            return Status::Damaged;
        const uint32_t nameSize = u32(data.data() + pos);
        pos += 4;
        if (uint64_t(data.size() - pos) < uint64_t(nameSize) + 4)
            return Status::Damaged;
        const QByteArrayView name = data.sliced(pos, nameSize);
        pos += nameSize;
        const uint32_t valueSize = u32(data.data() + pos);
        pos += 4;
        if (uint64_t(data.size() - pos) < valueSize)
            return Status::Damaged;
        const QByteArrayView value = data.sliced(pos, valueSize);
        pos += valueSize;
        const bool isU32 = type == 0x04 && valueSize == 4;
        const bool isU64 = type == 0x05 && valueSize == 8;
        const bool isBytes = type == 0x42;
        if (name == "$UUID" && isBytes) {
            kdfUuid = value.toByteArray();
        } else if (name == "S" && isBytes) {
            h.kdfSalt = value.toByteArray();
        } else if (name == "R" && isU64) {
            h.aesRounds = u64(value.data());
            haveRounds = true;
        } else if (name == "I" && isU64) {
            h.argon2Iterations = u64(value.data());
            haveIterations = true;
        } else if (name == "M" && isU64) {
            h.argon2MemoryKiB = u64(value.data()) / 1024;
            haveMemory = true;
        } else if (name == "P" && isU32) {
            h.argon2Parallelism = u32(value.data());
            haveParallelism = true;
        } else if (name == "V" && isU32) {
            h.argon2Version = u32(value.data());
            haveVersion = true;
        } else if (name == "K" || name == "A") {
            // A secret key or associated data for Argon2: KeePassXC never writes them.
            if (valueSize != 0)
                return Status::Unsupported;
        }
    }
    if (kdfUuid == uuid("c9d9f39a-628a-4460-bf74-0d08c18a4fea") || kdfUuid == uuid("7c02bb82-79a7-4ac0-927d-114a00648238")) {
        h.kdf = Kdbx::Kdf::AesKdf;
        if (!haveRounds || h.kdfSalt.size() != 32)
            return Status::Damaged;
        if (h.aesRounds > KdbxReader::MaxAesRounds)
            return Status::TooCostly;
        return Status::Ok;
    }
    if (kdfUuid == uuid("ef636ddf-8c29-444b-91f7-a9a403e30a0c") || kdfUuid == uuid("9e298b19-56db-4773-b23d-fc3ec6f0a1e6")) {
        h.kdf = kdfUuid == uuid("ef636ddf-8c29-444b-91f7-a9a403e30a0c") ? Kdbx::Kdf::Argon2d : Kdbx::Kdf::Argon2id;
        if (!haveIterations || !haveMemory || !haveParallelism || !haveVersion || h.kdfSalt.size() < 8)
            return Status::Damaged;
        if (h.argon2Version != 0x10 && h.argon2Version != 0x13)
            return Status::Unsupported;
        if (h.argon2Iterations < 1 || h.argon2Parallelism < 1 || h.argon2MemoryKiB < 8ull * h.argon2Parallelism)
            return Status::Damaged;
        if (h.argon2MemoryKiB > KdbxReader::MaxArgon2MemoryKiB || h.argon2Iterations > KdbxReader::MaxArgon2Iterations
            || h.argon2Parallelism > KdbxReader::MaxArgon2Parallelism
            || h.argon2MemoryKiB * h.argon2Iterations > KdbxReader::MaxArgon2Work)
            return Status::TooCostly;
        return Status::Ok;
    }
    return Status::Unsupported;
}

}  // namespace

namespace Kdbx {

Status parseHeader(QByteArrayView file, Header &h)
{
    h = Header();
    if (file.size() < 8 || u32(file.data()) != Signature1)
        return Status::NotKeePass;
    const uint32_t signature2 = u32(file.data() + 4);
    if (signature2 == SignatureKeePass1 || signature2 == SignatureKdbxPreRelease)
        return Status::UnsupportedVersion;
    if (signature2 != Signature2)
        return Status::NotKeePass;
    if (file.size() < 12)
        return Status::Damaged;
    h.minor = u16(file.data() + 8);
    h.major = u16(file.data() + 10);
    if (h.major != 3 && h.major != 4)
        return Status::UnsupportedVersion;
    const bool v4 = h.major == 4;
    const qsizetype sizeBytes = v4 ? 4 : 2;

    bool haveCipher = false, haveCompression = false, haveKdf = false, haveRounds = false, haveStream = false;
    qsizetype pos = 12;
    for (;;) {
        if (file.size() - pos < 1 + sizeBytes)
            return Status::Damaged;
        const unsigned char id = uchar(file[pos]);
        const uint32_t size = v4 ? u32(file.data() + pos + 1) : u16(file.data() + pos + 1);
        pos += 1 + sizeBytes;
        if (uint64_t(file.size() - pos) < size)
            return Status::Damaged;
        const QByteArrayView data = file.sliced(pos, size);
        pos += size;
        switch (id) {
        case 0:
            h.size = pos;
            break;
        case 2:
            haveCipher = true;
            if (data == uuid("31c1f2e6-bf71-4350-be58-05216afc5aff"))
                h.cipher = Cipher::Aes256;
            else if (data == uuid("d6038a2b-8b6f-4cb5-a524-339a31dbb59a"))
                h.cipher = Cipher::ChaCha20;
            else
                return data.size() == 16 ? Status::Unsupported : Status::Damaged;
            break;
        case 3:
            if (size != 4)
                return Status::Damaged;
            if (u32(data.data()) > 1)
                return Status::Unsupported;
            h.gzip = u32(data.data()) == 1;
            haveCompression = true;
            break;
        case 4:
            h.masterSeed = data.toByteArray();
            break;
        case 5:
            if (v4)
                return Status::Damaged;
            h.kdf = Kdf::AesKdf;
            h.kdfSalt = data.toByteArray();
            break;
        case 6:
            if (v4 || size != 8)
                return Status::Damaged;
            h.aesRounds = u64(data.data());
            haveRounds = true;
            break;
        case 7:
            h.encryptionIv = data.toByteArray();
            break;
        case 8:
            if (v4)
                return Status::Damaged;
            h.protectedStreamKey = data.toByteArray();
            break;
        case 9:
            if (v4)
                return Status::Damaged;
            h.streamStartBytes = data.toByteArray();
            break;
        case 10:
            if (v4 || size != 4)
                return Status::Damaged;
            h.innerStream = InnerStreamId(u32(data.data()));
            haveStream = true;
            break;
        case 11: {
            if (!v4)
                return Status::Damaged;
            const Status kdf = parseKdfParameters(data, h);
            if (kdf != Status::Ok)
                return kdf;
            haveKdf = true;
            break;
        }
        default:
            // A comment, public custom data or a field of a later minor version.
            break;
        }
        if (id == 0)
            break;
    }
    if (!haveCipher || !haveCompression || h.masterSeed.size() != 32)
        return Status::Damaged;
    if (h.encryptionIv.size() != (h.cipher == Cipher::Aes256 ? 16 : 12))
        return Status::Damaged;
    if (v4) {
        if (!haveKdf)
            return Status::Damaged;
        // The header's SHA-256 and HMAC follow it.
        if (file.size() - h.size < 64)
            return Status::Damaged;
        return Status::Ok;
    }
    if (!haveRounds || h.kdfSalt.size() != 32 || h.streamStartBytes.size() != 32 || !haveStream
        || h.protectedStreamKey.isEmpty())
        return Status::Damaged;
    if (h.aesRounds > KdbxReader::MaxAesRounds)
        return Status::TooCostly;
    if (h.innerStream != InnerStreamId::Salsa20 && h.innerStream != InnerStreamId::ChaCha20
        && h.innerStream != InnerStreamId::None)
        return Status::Unsupported;
    return Status::Ok;
}

Status readHmacBlocks(QByteArrayView blocks, const Digest64 &hmacBaseKey, Buffer &out)
{
    out.bytes = SecretBytes(qMax<qsizetype>(blocks.size(), 1));
    out.size = 0;
    if (!out.bytes.isValid())
        return Status::Unavailable;
    const QByteArrayView baseKey(reinterpret_cast<const char *>(hmacBaseKey.data()), 64);
    qsizetype pos = 0;
    for (uint64_t index = 0;; ++index) {
        if (blocks.size() - pos < 36)
            return Status::Damaged;
        const char *stored = blocks.data() + pos;
        const uint32_t size = u32(blocks.data() + pos + 32);
        if (size > uint32_t(INT32_MAX) || uint64_t(blocks.size() - pos - 36) < size)
            return Status::Damaged;
        const QByteArrayView data = blocks.sliced(pos + 36, size);
        Key<64> blockKey;
        Digest32 mac;
        if (!sha512({view(le64(index)), baseKey}, blockKey.bytes)
            || !hmacSha256(blockKey.view(), {view(le64(index)), blocks.sliced(pos + 32, 4), data}, mac))
            return Status::Unavailable;
        if (!equal(mac.data(), reinterpret_cast<const unsigned char *>(stored), 32))
            return Status::Damaged;
        pos += 36 + size;
        if (size == 0)
            return Status::Ok;
        std::memcpy(out.bytes.data() + out.size, data.data(), size);
        out.size += size;
    }
}

Status readHashedBlocks(QByteArrayView blocks, Buffer &out)
{
    out.bytes = SecretBytes(qMax<qsizetype>(blocks.size(), 1));
    out.size = 0;
    if (!out.bytes.isValid())
        return Status::Unavailable;
    qsizetype pos = 0;
    for (uint32_t index = 0;; ++index) {
        if (blocks.size() - pos < 40)
            return Status::Damaged;
        const char *stored = blocks.data() + pos + 4;
        const uint32_t size = u32(blocks.data() + pos + 36);
        if (u32(blocks.data() + pos) != index || uint64_t(blocks.size() - pos - 40) < size)
            return Status::Damaged;
        const QByteArrayView data = blocks.sliced(pos + 40, size);
        pos += 40 + size;
        if (size == 0) {
            for (int i = 0; i < 32; ++i)
                if (stored[i] != 0)
                    return Status::Damaged;
            return Status::Ok;
        }
        Digest32 hash;
        if (!sha256({data}, hash))
            return Status::Unavailable;
        if (std::memcmp(hash.data(), stored, 32) != 0)
            return Status::Damaged;
        std::memcpy(out.bytes.data() + out.size, data.data(), size);
        out.size += size;
    }
}

InnerStream::~InnerStream()
{
    zero(m_pad, sizeof m_pad);
}

Status InnerStream::init(InnerStreamId id, QByteArrayView key)
{
    m_id = id;
    m_block = 0;
    m_used = 64;
    switch (id) {
    case InnerStreamId::None:
        return Status::Ok;
    case InnerStreamId::Salsa20: {
        m_key = SecretBytes(40);
        Key<32> hash;
        if (!m_key.isValid() || !sha256({key}, hash.bytes))
            return Status::Unavailable;
        std::memcpy(m_key.data(), hash.bytes.data(), 32);
        std::memcpy(m_key.data() + 32, "\xe8\x30\x09\x4b\x97\x20\x5d\x2a", 8);
        return Status::Ok;
    }
    case InnerStreamId::ChaCha20: {
        m_key = SecretBytes(44);
        Key<64> hash;
        if (!m_key.isValid() || !sha512({key}, hash.bytes))
            return Status::Unavailable;
        std::memcpy(m_key.data(), hash.bytes.data(), 44);
        return Status::Ok;
    }
    }
    return Status::Unsupported;
}

bool InnerStream::apply(unsigned char *data, qsizetype size)
{
    if (m_id == InnerStreamId::None)
        return true;
    for (qsizetype i = 0; i < size; ++i) {
        if (m_used == 64) {
            std::memset(m_pad, 0, sizeof m_pad);
            const bool ok = m_id == InnerStreamId::Salsa20 ? salsa20(m_pad, 64, m_key.data(), m_key.data() + 32, m_block)
                                                           : chacha20(m_pad, 64, m_key.data(), m_key.data() + 32, m_block);
            if (!ok)
                return false;
            ++m_block;
            m_used = 0;
        }
        data[i] ^= m_pad[m_used++];
    }
    return true;
}

Status parseInnerHeader(QByteArrayView payload, InnerStreamId &id, Buffer &key, qsizetype &xmlStart)
{
    bool haveId = false;
    key = Buffer();
    qsizetype pos = 0;
    for (;;) {
        if (payload.size() - pos < 5)
            return Status::Damaged;
        const unsigned char field = uchar(payload[pos]);
        const uint32_t size = u32(payload.data() + pos + 1);
        pos += 5;
        if (uint64_t(payload.size() - pos) < size)
            return Status::Damaged;
        const QByteArrayView data = payload.sliced(pos, size);
        pos += size;
        if (field == 0)
            break;
        if (field == 1) {
            if (size != 4)
                return Status::Damaged;
            id = InnerStreamId(u32(data.data()));
            haveId = true;
        } else if (field == 2) {
            key.bytes = SecretBytes::fromBytes(data);
            key.size = data.size();
            if (!key.bytes.isValid())
                return Status::Unavailable;
        }
        // 3: an attachment, which an import has no place for.
    }
    if (!haveId || (id != InnerStreamId::None && key.size == 0))
        return Status::Damaged;
    if (id != InnerStreamId::Salsa20 && id != InnerStreamId::ChaCha20 && id != InnerStreamId::None)
        return Status::Unsupported;
    xmlStart = pos;
    return Status::Ok;
}

namespace {

// The XML in document order: every protected value takes its bytes of the
// keystream where it stands, even in parts that are skipped.
class XmlEntries {
public:
    XmlEntries(QByteArrayView xml, InnerStream &stream, QList<KdbxEntry> &entries)
        : m_xml(QByteArray::fromRawData(xml.data(), xml.size())), m_stream(stream), m_entries(entries)
    {
    }

    Status run()
    {
        if (!m_xml.readNextStartElement() || m_xml.name() != u"KeePassFile")
            return failure();
        bool haveRoot = false;
        while (m_xml.readNextStartElement() && m_status == Status::Ok) {
            if (m_xml.name() == u"Meta") {
                meta();
            } else if (m_xml.name() == u"Root") {
                haveRoot = true;
                while (m_xml.readNextStartElement() && m_status == Status::Ok) {
                    if (m_xml.name() == u"Group")
                        group(QString(), false);
                    else
                        skip();
                }
            } else {
                skip();
            }
        }
        if (m_status != Status::Ok)
            return m_status;
        if (m_xml.hasError() || !haveRoot)
            return failure();
        // Nothing but comments and space may follow the root element.
        while (!m_xml.atEnd())
            m_xml.readNext();
        return m_xml.hasError() ? Status::Damaged : Status::Ok;
    }

private:
    Status failure()
    {
        if (m_status == Status::Ok)
            m_status = Status::Damaged;
        return m_status;
    }

    bool isProtected() const
    {
        return m_xml.attributes().value(QStringLiteral("Protected")).compare(u"True", Qt::CaseInsensitive) == 0;
    }

    // A protected value's text; any other element's text as it is.
    QString text()
    {
        if (!isProtected())
            return m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        const QString encoded = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        auto decoded = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            failure();
            return QString();
        }
        QByteArray bytes = std::move(decoded.decoded);
        if (!m_stream.apply(reinterpret_cast<unsigned char *>(bytes.data()), bytes.size())) {
            m_status = Status::Unavailable;
            return QString();
        }
        QString value = QString::fromUtf8(bytes);
        SealedFile::wipe(bytes);
        return value;
    }

    // The rest of the current element, its protected values taken from the stream.
    void skip()
    {
        if (isProtected()) {
            QString value = text();
            wipeText(value);
            return;
        }
        while (m_xml.readNextStartElement() && m_status == Status::Ok)
            skip();
    }

    static void wipeText(QString &text)
    {
        if (!text.isEmpty())
            std::fill(text.begin(), text.end(), QChar());
        text.clear();
    }

    void meta()
    {
        while (m_xml.readNextStartElement() && m_status == Status::Ok) {
            if (m_xml.name() == u"RecycleBinEnabled")
                m_recycleBinEnabled = text().compare(u"True", Qt::CaseInsensitive) == 0;
            else if (m_xml.name() == u"RecycleBinUUID")
                m_recycleBin = QByteArray::fromBase64(text().toLatin1());
            else
                skip();
        }
    }

    bool isRecycleBin(const QByteArray &uuid) const
    {
        return m_recycleBinEnabled && uuid.size() == 16 && uuid == m_recycleBin && uuid.count('\0') != 16;
    }

    void group(const QString &parentPath, bool inRecycleBin)
    {
        QString path = parentPath;
        bool named = false;
        while (m_xml.readNextStartElement() && m_status == Status::Ok) {
            if (m_xml.name() == u"UUID") {
                if (isRecycleBin(QByteArray::fromBase64(text().toLatin1())))
                    inRecycleBin = true;
            } else if (m_xml.name() == u"Name" && !named) {
                const QString name = text();
                path = parentPath.isEmpty() ? name : parentPath + u'/' + name;
                named = true;
            } else if (m_xml.name() == u"Entry") {
                entry(path, inRecycleBin);
            } else if (m_xml.name() == u"Group") {
                group(path, inRecycleBin);
            } else {
                skip();
            }
        }
    }

    // An entry; kept unless it is in the recycle bin or an old version.
    void entry(const QString &path, bool drop)
    {
        KdbxEntry e;
        e.groupPath = path;
        while (m_xml.readNextStartElement() && m_status == Status::Ok) {
            if (m_xml.name() == u"String") {
                field(e);
            } else if (m_xml.name() == u"History") {
                while (m_xml.readNextStartElement() && m_status == Status::Ok) {
                    if (m_xml.name() == u"Entry")
                        entry(path, true);
                    else
                        skip();
                }
            } else {
                skip();
            }
        }
        if (drop || m_status != Status::Ok)
            e.wipe();
        else
            m_entries.append(std::move(e));
    }

    void field(KdbxEntry &e)
    {
        QString key;
        QString value;
        while (m_xml.readNextStartElement() && m_status == Status::Ok) {
            if (m_xml.name() == u"Key")
                key = text();
            else if (m_xml.name() == u"Value") {
                wipeText(value);
                value = text();
            } else
                skip();
        }
        QString *target = key == u"Title" ? &e.title
            : key == u"UserName"          ? &e.userName
            : key == u"Password"          ? &e.password
            : key == u"URL"               ? &e.url
            : key == u"Notes"             ? &e.notes
                                          : nullptr;
        if (target)
            *target = std::move(value);
        else
            wipeText(value);
    }

    QXmlStreamReader m_xml;
    InnerStream &m_stream;
    QList<KdbxEntry> &m_entries;
    Status m_status = Status::Ok;
    bool m_recycleBinEnabled = false;
    QByteArray m_recycleBin;
};

}  // namespace

Status parseXml(QByteArrayView xml, InnerStream &stream, QList<KdbxEntry> &entries)
{
    XmlEntries reader(xml, stream, entries);
    const Status status = reader.run();
    if (status != Status::Ok) {
        for (KdbxEntry &e : entries)
            e.wipe();
        entries.clear();
    }
    return status;
}

}  // namespace Kdbx

void KdbxEntry::wipe()
{
    for (QString *text : {&title, &userName, &password, &url, &notes, &groupPath}) {
        if (!text->isEmpty())
            std::fill(text->begin(), text->end(), QChar());
        text->clear();
    }
}

KdbxReader::Result::~Result()
{
    for (KdbxEntry &e : entries)
        e.wipe();
}

KdbxReader::Status KdbxReader::keyFileKey(QByteArrayView keyFile, Digest32 &out)
{
    if (keyFile.trimmed().startsWith("<?xml") || keyFile.trimmed().startsWith("<KeyFile")) {
        QXmlStreamReader xml(QByteArray::fromRawData(keyFile.data(), keyFile.size()));
        QString version;
        QString data;
        QString hash;
        if (xml.readNextStartElement() && xml.name() == u"KeyFile") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"Meta") {
                    while (xml.readNextStartElement()) {
                        if (xml.name() == u"Version")
                            version = xml.readElementText();
                        else
                            xml.skipCurrentElement();
                    }
                } else if (xml.name() == u"Key") {
                    while (xml.readNextStartElement()) {
                        if (xml.name() == u"Data") {
                            hash = xml.attributes().value(QStringLiteral("Hash")).toString();
                            data = xml.readElementText();
                        } else {
                            xml.skipCurrentElement();
                        }
                    }
                } else {
                    xml.skipCurrentElement();
                }
            }
        }
        if (!xml.hasError() && !data.isEmpty()) {
            QByteArray key;
            if (version.startsWith(u"2.")) {
                QString hex = data;
                hex.remove(QRegularExpression(QStringLiteral("\\s")));
                key = QByteArray::fromHex(hex.toLatin1());
                Digest32 check;
                if (!sha256({key}, check))
                    return Status::Unavailable;
                // The check is optional in the format; KeePassXC always writes it.
                const bool checked = hash.isEmpty()
                    || QByteArray::fromHex(hash.toLatin1()) == QByteArrayView(reinterpret_cast<const char *>(check.data()), 4);
                if (key.size() != 32 || !checked)
                    return Status::Damaged;
            } else if (version.startsWith(u"1.")) {
                key = QByteArray::fromBase64(data.trimmed().toLatin1());
                if (key.size() != 32)
                    return Status::Damaged;
            } else {
                return Status::Unsupported;
            }
            std::memcpy(out.data(), key.constData(), 32);
            SealedFile::wipe(key);
            wipeString(data);
            return Status::Ok;
        }
        wipeString(data);
    }
    if (keyFile.size() == 32) {
        std::memcpy(out.data(), keyFile.data(), 32);
        return Status::Ok;
    }
    if (keyFile.size() == 64) {
        bool hex = true;
        for (char c : keyFile)
            hex = hex && hexDigit(c) >= 0;
        if (hex) {
            for (size_t i = 0; i < 32; ++i)
                out[i] = uchar(hexDigit(keyFile[qsizetype(2 * i)]) << 4 | hexDigit(keyFile[qsizetype(2 * i + 1)]));
            return Status::Ok;
        }
    }
    return sha256({keyFile}, out) ? Status::Ok : Status::Unavailable;
}

namespace {

// The composite key run through the file's key derivation.
Status transformKey(const Kdbx::Header &h, const Digest32 &composite, Digest32 &out)
{
    switch (h.kdf) {
    case Kdbx::Kdf::AesKdf: {
        Key<32> rounds;
        rounds.bytes = composite;
        if (!aesRounds(rounds.bytes, reinterpret_cast<const unsigned char *>(h.kdfSalt.constData()), h.aesRounds))
            return Status::Unavailable;
        return sha256({rounds.view()}, out) ? Status::Ok : Status::Unavailable;
    }
    case Kdbx::Kdf::Argon2d:
    case Kdbx::Kdf::Argon2id: {
        const QByteArrayView key(reinterpret_cast<const char *>(composite.data()), 32);
        const bool ok = argon2(h.kdf == Kdbx::Kdf::Argon2d ? Argon2Type::D : Argon2Type::ID, key, h.kdfSalt,
                               uint32_t(h.argon2Iterations), uint32_t(h.argon2MemoryKiB), h.argon2Parallelism,
                               h.argon2Version, out);
        return ok ? Status::Ok : Status::Unavailable;
    }
    }
    return Status::Unsupported;
}

// Decrypts the payload; a padding that fails is told by `badPadding`.
Status decrypt(const Kdbx::Header &h, QByteArrayView cipherText, const Digest32 &key, Buffer &plain, Status badPadding)
{
    if (h.cipher == Kdbx::Cipher::Aes256) {
        switch (aesCbcDecrypt(cipherText, key.data(), reinterpret_cast<const unsigned char *>(h.encryptionIv.constData()), plain)) {
        case Result::Ok:
            return Status::Ok;
        case Result::Failed:
            return badPadding;
        case Result::Unavailable:
            return Status::Unavailable;
        }
    }
    plain.bytes = SecretBytes::fromBytes(cipherText);
    plain.size = cipherText.size();
    if (!plain.bytes.isValid())
        return Status::Unavailable;
    return chacha20(plain.bytes.data(), size_t(plain.size), key.data(),
                    reinterpret_cast<const unsigned char *>(h.encryptionIv.constData()), 0)
        ? Status::Ok
        : Status::Unavailable;
}

Status inflate(const Kdbx::Header &h, Buffer &data)
{
    if (!h.gzip)
        return Status::Ok;
    Buffer inflated;
    switch (gunzip(data.view(), KdbxReader::MaxPlainSize, inflated)) {
    case Result::Ok:
        data = std::move(inflated);
        return Status::Ok;
    case Result::Failed:
        return Status::Damaged;
    case Result::Unavailable:
        break;
    }
    return Status::Unavailable;
}

Status readFile(QByteArrayView file, const SecretBytes &password, QByteArrayView keyFile, KdbxReader::Result &result)
{
    Kdbx::Header h;
    Status status = Kdbx::parseHeader(file, h);
    result.majorVersion = h.major;
    result.minorVersion = h.minor;
    if (status != Status::Ok)
        return status;
    const bool v4 = h.major == 4;
    const QByteArrayView header = file.first(h.size);
    if (v4) {
        // A changed header is damage, told before any key is derived.
        Digest32 hash;
        if (!sha256({header}, hash))
            return Status::Unavailable;
        if (std::memcmp(hash.data(), file.data() + h.size, 32) != 0)
            return Status::Damaged;
    }

    // The composite key: SHA-256 of the password's SHA-256 and the key file's key.
    Key<32> passwordHash, fileKey, composite, transformed;
    if (!password.isEmpty() && !sha256({password.view()}, passwordHash.bytes))
        return Status::Unavailable;
    if (!keyFile.isEmpty() && (status = KdbxReader::keyFileKey(keyFile, fileKey.bytes)) != Status::Ok)
        return status;
    const QByteArrayView none;
    if (!sha256({password.isEmpty() ? none : passwordHash.view(), keyFile.isEmpty() ? none : fileKey.view()},
                composite.bytes))
        return Status::Unavailable;
    if ((status = transformKey(h, composite.bytes, transformed.bytes)) != Status::Ok)
        return status;
    Key<32> cipherKey;
    if (!sha256({h.masterSeed, transformed.view()}, cipherKey.bytes))
        return Status::Unavailable;

    Buffer payload;
    Kdbx::InnerStream stream;
    qsizetype xmlStart = 0;
    if (v4) {
        Key<64> hmacBase, headerKey;
        Digest32 mac;
        if (!sha512({h.masterSeed, transformed.view(), "\x01"}, hmacBase.bytes)
            || !sha512({view(le64(~uint64_t(0))), hmacBase.view()}, headerKey.bytes)
            || !hmacSha256(headerKey.view(), {header}, mac))
            return Status::Unavailable;
        if (!equal(mac.data(), reinterpret_cast<const unsigned char *>(file.data() + h.size + 32), 32))
            return Status::WrongKey;
        Buffer cipherText;
        if ((status = Kdbx::readHmacBlocks(file.sliced(h.size + 64), hmacBase.bytes, cipherText)) != Status::Ok)
            return status;
        if ((status = decrypt(h, cipherText.view(), cipherKey.bytes, payload, Status::Damaged)) != Status::Ok)
            return status;
        if ((status = inflate(h, payload)) != Status::Ok)
            return status;
        Kdbx::InnerStreamId id = Kdbx::InnerStreamId::None;
        Buffer streamKey;
        if ((status = Kdbx::parseInnerHeader(payload.view(), id, streamKey, xmlStart)) != Status::Ok)
            return status;
        if ((status = stream.init(id, streamKey.view())) != Status::Ok)
            return status;
    } else {
        // Without authentication, a failed padding or other start bytes mean the
        // wrong key; a cipher text cut off the block size is damage.
        if (h.cipher == Kdbx::Cipher::Aes256 && (file.size() - h.size) % 16 != 0)
            return Status::Damaged;
        Buffer plain;
        if ((status = decrypt(h, file.sliced(h.size), cipherKey.bytes, plain, Status::WrongKey)) != Status::Ok)
            return status;
        if (plain.size < 32 || std::memcmp(plain.bytes.data(), h.streamStartBytes.constData(), 32) != 0)
            return Status::WrongKey;
        if ((status = Kdbx::readHashedBlocks(plain.view().sliced(32), payload)) != Status::Ok)
            return status;
        plain.bytes.clear();
        if ((status = inflate(h, payload)) != Status::Ok)
            return status;
        if ((status = stream.init(h.innerStream, h.protectedStreamKey)) != Status::Ok)
            return status;
    }
    return Kdbx::parseXml(payload.view().sliced(xmlStart), stream, result.entries);
}

}  // namespace

KdbxReader::Result KdbxReader::read(QByteArrayView file, const SecretBytes &password, QByteArrayView keyFile)
{
    Result result;
    result.status = readFile(file, password, keyFile, result);
    if (result.status != Status::Ok) {
        for (KdbxEntry &e : result.entries)
            e.wipe();
        result.entries.clear();
    }
    return result;
}

// KDBX: the inner stream, the inner header and the XML with the entries.
#include "KdbxReader.h"

#include <QXmlStreamReader>

#include <cstring>

#include "KdbxBytes.h"

using namespace KdbxCrypto;
using namespace KdbxBytes;

using Status = KdbxReader::Status;

namespace Kdbx {

InnerStream::~InnerStream()
{
    zero(m_pad, sizeof m_pad);
}

// Hashes the inner key into one buffer, cipher key first and nonce after it, which apply() splits
// at offset 32. With a cipher, this must return Ok before apply() is called.
Status InnerStream::init(InnerStreamId id, QByteArrayView key)
{
    m_id = id;
    m_block = 0;
    // A full count marks the pad as used up, so the first byte apply() handles draws block 0.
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
        // The nonce for Salsa20 is these fixed 8 bytes, so only the key part differs between
        // files.
        std::memcpy(m_key.data() + 32, "\xe8\x30\x09\x4b\x97\x20\x5d\x2a", 8);
        return Status::Ok;
    }
    case InnerStreamId::ChaCha20: {
        m_key = SecretBytes(44);
        Key<64> hash;
        if (!m_key.isValid() || !sha512({key}, hash.bytes))
            return Status::Unavailable;
        // Of the 64 hash bytes, the first 32 are the key and the next 12 the nonce; the last 20 go
        // unused.
        std::memcpy(m_key.data(), hash.bytes.data(), 44);
        return Status::Ok;
    }
    }
    return Status::Unsupported;
}

// XORs data in place with the next size bytes of the keystream. The position carries over between
// calls, so values must come in the order they were encrypted: after one of 10 bytes, one of 60
// takes the 54 left in block 0 and 6 from block 1. On false, data may be partly changed.
bool InnerStream::apply(unsigned char *data, qsizetype size)
{
    if (m_id == InnerStreamId::None)
        return true;
    for (qsizetype i = 0; i < size; ++i) {
        if (m_used == 64) {
            // Running the cipher over zeros leaves the bare keystream in the pad.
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

// Reads records of a one-byte type, a four-byte size and that many bytes of data, up to the record
// of type 0; the XML begins right after it. A repeated record replaces the earlier one. Use the
// outputs only when Ok is returned.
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
        // Compared as unsigned 64-bit, so a huge size can't turn negative. It has to come before
        // sliced(), which requires a range inside the payload.
        if (uint64_t(payload.size() - pos) < size)
            return Status::Damaged;
        const QByteArrayView data = payload.sliced(pos, size);
        pos += size;
        // Tested after pos has moved on, so data in the end record is stepped over too.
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
    // id is the caller's variable and may hold an old value, hence haveId. Only None may go
    // without a key.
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
    // fromRawData() makes no copy, so the bytes behind xml must outlive this object, as must
    // stream and entries.
    XmlEntries(QByteArrayView xml, InnerStream &stream, QList<KdbxEntry> &entries)
        : m_xml(QByteArray::fromRawData(xml.data(), xml.size())), m_stream(stream), m_entries(entries)
    {
    }

    // The element loops also stop on m_status, so a failure deep inside a group unwinds through
    // each level to here. Meta has to stand before Root for the recycle bin to be known when its
    // group is read.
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
        // Malformed XML makes readNextStartElement() return false just as an end tag does, so the
        // loops end quietly and the error has to be asked for here.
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
        // Moves the keystream on by the decoded length, not the Base64 length: four characters
        // without padding take 3 bytes.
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
        // Decoded only to move the keystream on; without this, the protected values after it would
        // come out garbled.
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

    // A UUID of 16 zero bytes is taken as naming no group, so it doesn't match even when Meta
    // holds the same.
    bool isRecycleBin(const QByteArray &uuid) const
    {
        return m_recycleBinEnabled && uuid.size() == 16 && uuid == m_recycleBin && uuid.count('\0') != 16;
    }

    // Path and recycle bin state are this call's own copies: they pass down to subgroups but not
    // back to siblings, and affect only what follows the Name and UUID elements. A group B inside
    // A gives its entries the path "A/B".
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
                // Old versions can hold protected values too, so entry() reads them in full with
                // drop set and then wipes them.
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

    // Key and Value are both collected before either is used, so their order doesn't matter.
    // Values under other keys than the five below are still read, for the keystream's sake, and
    // then wiped.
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

// All or nothing: on failure the list is emptied, along with entries it held before the call.
// Decryption starts wherever stream stands, so it should come fresh from init().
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
    // begin() detaches a shared string first, so overwriting groupPath leaves the path intact for
    // the group and its other entries.
    for (QString *text : {&title, &userName, &password, &url, &notes, &groupPath}) {
        if (!text->isEmpty())
            std::fill(text->begin(), text->end(), QChar());
        text->clear();
    }
}

// KDBX: the key of a key file.
#include "KdbxReader.h"

#include "HexDigit.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cstring>

using namespace KdbxCrypto;

namespace {

using Status = KdbxReader::Status;

// Turns the bytes of a key file into the 32-byte key that goes into the composite key. keyFileKey
// tries the XML form first, then 32 raw bytes, then 64 hex digits, and hashes anything else whole.
// The order matters, since the last form accepts every input. wipeString overwrites the text of
// the XML key once it has been used.
void wipeString(QString &text)
{
    if (!text.isEmpty())
        std::fill(text.begin(), text.end(), QChar());
    text.clear();
}
}  // namespace

KdbxReader::Status KdbxReader::keyFileKey(QByteArrayView keyFile, Digest32 &out)
{
    if (keyFile.trimmed().startsWith("<?xml") || keyFile.trimmed().startsWith("<KeyFile")) {
        // fromRawData makes no copy, so keyFile has to outlive the reader.
        QXmlStreamReader xml(QByteArray::fromRawData(keyFile.data(), keyFile.size()));
        QString version;
        QString data;
        QString hash;
        // Another root element leaves data empty, and the file is then tried as one of the plain
        // forms below.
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
                            // The attribute is taken before readElementText, which moves the
                            // reader on to the end tag, where the attributes are gone.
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
        // Broken XML or a missing key is not an error here: the file falls through and usually
        // ends up hashed whole.
        if (!xml.hasError() && !data.isEmpty()) {
            QByteArray key;
            if (version.startsWith(u"2.")) {
                QString hex = data;
                // The hex digits may be set in groups over several lines.
                hex.remove(QRegularExpression(QStringLiteral("\\s")));
                key = QByteArray::fromHex(hex.toLatin1());
                Digest32 check;
                if (!sha256({key}, check))
                    return Status::Unavailable;
                // The check is optional in the format; KeePassXC always writes it.
                const bool checked = hash.isEmpty()
                    || QByteArray::fromHex(hash.toLatin1()) == QByteArrayView(reinterpret_cast<const char *>(check.data()), 4);
                // The stored check is the first 4 bytes of the key's SHA-256, written as 8 hex
                // digits. The length is tested here too, before the copy of 32 bytes below.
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
        // One character that is no hex digit makes this an ordinary 64-byte file, which is hashed
        // below.
        for (char c : keyFile)
            hex = hex && hexDigit(c) >= 0;
        if (hex) {
            // Two digits make a byte, the high one first: "a3" gives 10 << 4 | 3, which is 163.
            for (size_t i = 0; i < 32; ++i)
                out[i] = uchar(hexDigit(keyFile[qsizetype(2 * i)]) << 4 | hexDigit(keyFile[qsizetype(2 * i + 1)]));
            return Status::Ok;
        }
    }
    return sha256({keyFile}, out) ? Status::Ok : Status::Unavailable;
}
